#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test binary with a 256 KiB tmpfs mounted at $ZELK_SMALL_TMPFS, in a
# mount namespace of its own, so that a disk can really fill up:
#   with-small-tmpfs.sh <test binary>
# Exit status 77 (skipped) when this system lets us make no such namespace.
set -eu
binary=$1

# As root a mount namespace is enough; anyone else needs a user namespace too.
namespace="unshare --mount --propagation private"
[ "$(id -u)" -eq 0 ] || namespace="unshare --map-root-user --mount --propagation private"
if ! $namespace true 2>/dev/null; then
    echo "skipped: no mount namespace here ($namespace failed)"
    exit 77
fi

mountpoint=$(mktemp -d)
trap 'rmdir "$mountpoint"' EXIT
status=0
$namespace sh -c '
    mount -t tmpfs -o size=256k,mode=0700 zelk-small "$1" 2>/dev/null || exit 77
    ZELK_SMALL_TMPFS=$1 exec "$2"
' sh "$mountpoint" "$binary" || status=$?
[ "$status" -ne 77 ] || echo "skipped: tmpfs cannot be mounted here"
exit "$status"
