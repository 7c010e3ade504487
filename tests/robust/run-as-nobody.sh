#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs GoogleTest cases that need an ordinary user (file modes do not stop
# root) as user and group 65534, when the tests run as root:
#   run-as-nobody.sh <test binary> <gtest filter>
# Exit status 77 (skipped) when not root, where the normal run covers them, or
# when setpriv is missing or user 65534 cannot reach the binary.
set -eu
binary=$1
filter=$2
skip() {
    echo "skipped: $*"
    exit 77
}

[ "$(id -u)" -eq 0 ] || skip "not root: the normal run of $(basename "$binary") runs $filter itself"
command -v setpriv >/dev/null || skip "setpriv (util-linux) is missing"

as_nobody() {
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
}
as_nobody test -x "$binary" || skip "user 65534 cannot reach $binary (a closed folder on the way)"

# A scratch folder of its own: QTemporaryDir and friends go to TMPDIR.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chown 65534:65534 "$scratch"

status=0
output=$(TMPDIR=$scratch as_nobody "$binary" --gtest_filter="$filter" 2>&1) || status=$?
echo "$output"
[ "$status" -eq 0 ] || exit "$status"
# The cases skip themselves when they find they can write anyway: that would
# make this run prove nothing.
case $output in
*"[  SKIPPED ]"*) echo "a case skipped itself under user 65534" >&2; exit 1 ;;
esac
case $output in
*"[       OK ]"*) ;;
*) echo "no case matched $filter" >&2; exit 1 ;;
esac
