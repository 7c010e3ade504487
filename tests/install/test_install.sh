#!/usr/bin/env bash
# Installs Zelk into a temporary prefix, as a user would under ~/.local, and
# checks what a desktop needs: the program in a folder of its own with a link
# in bin/, a valid desktop entry naming it, and the icon. Then the installed
# program starts from the link and keeps its settings beside itself.
#   test_install.sh <build folder>
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/lib/zelk/zelk" ] || fail "no program in lib/zelk"
[ "$(readlink -f "$prefix/bin/zelk")" = "$prefix/lib/zelk/zelk" ] || fail "bin/zelk is no link to it"
desktop=$prefix/share/applications/zelk.desktop
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
grep -qx "Exec=\"$prefix/lib/zelk/zelk\"" "$desktop" || fail "desktop entry names another program"
grep -qx "Icon=zelk" "$desktop" || fail "desktop entry has no icon"
[ -s "$prefix/share/icons/hicolor/32x32/apps/zelk.png" ] || fail "no icon"
[ -s "$prefix/share/doc/zelk/examples/english/zelkmsg.ini" ] || fail "no example add-in"

QT_QPA_PLATFORM=offscreen "$prefix/bin/zelk" &
zelk=$!
# SIGTERM saves the settings only once Zelk catches it: wait for that.
catches_sigterm() {
    local mask
    mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$zelk/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (( (16#$mask >> 14) & 1 ))
}
for _ in $(seq 100); do catches_sigterm && break; sleep 0.1; done
catches_sigterm || fail "zelk never got ready for SIGTERM"
kill -TERM "$zelk"
wait "$zelk" || fail "zelk ended with status $?"
grep -q '^IntervalSec= 3' "$prefix/lib/zelk/zelk.ini" || fail "settings not saved beside the program"
echo "install: all checks passed"
