#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from a build folder with CPack and checks it the
# way a distribution and a user would meet it: its name, its files and their
# places, its dependencies, lintian (no errors), the AppStream metadata and
# the desktop entry. Then it unpacks the package into a temporary root and
# runs the program from there on a virtual display, as an ordinary user and
# as root: it starts, keeps its settings in the user's configuration folder,
# never beside itself, and tells its version.
#   test_install.sh <build folder> <source folder>
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
xvfb=
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null || true
    fi
    chmod -R u+w "$work"
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

version=$(sed -n 's/^project(zelk VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
id=io.github.zelk.Zelk

# --- the package --------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack did not make the package"; }
deb=$work/cpack/zelk_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb") in $(ls "$work/cpack")"
pass "$(basename "$deb"), $(stat -c %s "$deb") bytes"

dpkg-deb --contents "$deb" | awk '{$1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print}' |
    sed 's|^\./|/|' >"$work/files"
expected=(
    "/usr/bin/zelk -> ../lib/zelk/zelk"
    /usr/lib/zelk/zelk
    /usr/share/applications/$id.desktop
    /usr/share/metainfo/$id.metainfo.xml
    /usr/share/dbus-1/interfaces/io.github.zelk.Zelk1.xml
    /usr/share/icons/hicolor/scalable/apps/zelk.svg
    /usr/share/man/man1/zelk.1.gz
    /usr/share/doc/zelk/copyright
    /usr/share/doc/zelk/changelog.gz
    /usr/share/doc/zelk/examples/english/zelkmsg.ini
    /usr/share/doc/zelk/examples/japanese-linux/zelkmsg.ini
)
for size in 16 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/zelk.png")
done
for file in "${expected[@]}"; do
    grep -qxF -- "$file" "$work/files" || { cat "$work/files"; fail "$file is not in the package"; }
done
unexpected=$(grep -v -e '/$' "$work/files" | grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
[ -z "$unexpected" ] || fail "files nobody asked for: $unexpected"
pass "file list"

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 \
    fonts-ipafont-gothic; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package"
done
pass "dependencies"

# lintian ends with a failure on errors only (its default --fail-on error);
# the warnings it prints are left for a reader.
lintian --info "$deb" || fail "lintian reports errors"
pass "lintian"

# --- the unpacked files ---------------------------------------------------
root=$work/root
dpkg-deb --extract "$deb" "$root"
chmod 755 "$work"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the AppStream metadata does not validate"
desktop=$root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
grep -qx 'Exec="/usr/lib/zelk/zelk"' "$desktop" || fail "the desktop entry names another program"
grep -qx 'Icon=zelk' "$desktop" || fail "the desktop entry has no icon"
for size in 16 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/zelk.png
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not $size x $size"
done
xmllint --noout "$root/usr/share/icons/hicolor/scalable/apps/zelk.svg" || fail "the SVG icon is no XML"
zcat "$root/usr/share/man/man1/zelk.1.gz" | grep -q '^\.SH EXIT STATUS' ||
    fail "the manual page has no exit status"
pass "metadata, desktop entry, icons and manual page"

[ "$("$root/usr/bin/zelk" --version)" = "zelk $version" ] || fail "--version does not say zelk $version"
pass "--version"

# --- a run as an ordinary user ----------------------------------------------
# Root can write anywhere, so the run needs another user; without root the
# program's folder is simply made read-only, as a package's is to its users.
home=$work/home
mkdir -m 700 "$home"
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || fail "setpriv (util-linux) is missing"
    chown 65534:65534 "$home"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    chmod 555 "$root/usr/lib/zelk"
    as_user=()
fi

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp -ac >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 -u "$display_fd" display || fail "Xvfb did not start"

# The run needs no bus, and must never reach the machine's own, even when
# this script is started by hand from a desktop.
nowhere=unix:path=/nonexistent/zelk-install-test
# Runs the installed zelk with HOME $1 (and the command before it, to change
# the user) until it catches SIGTERM, then ends it so; its output goes to
# $work/zelk.log.
run_installed() {
    local run_home=$1
    shift
    env -i PATH=/usr/bin:/bin HOME="$run_home" DISPLAY=":$display" LANG=C.UTF-8 \
        XDG_RUNTIME_DIR="$run_home" DBUS_SESSION_BUS_ADDRESS="$nowhere" \
        DBUS_SYSTEM_BUS_ADDRESS="$nowhere" \
        "$@" "$root/usr/bin/zelk" >"$work/zelk.log" 2>&1 &
    zelk=$!
    # SIGTERM saves the settings only once Zelk catches it: wait for that.
    for _ in $(seq 200); do catches_sigterm && break; sleep 0.1; done
    catches_sigterm || { cat "$work/zelk.log"; fail "zelk never got ready for SIGTERM"; }
    kill -TERM "$zelk"
    local status=0
    wait "$zelk" || status=$?
    cat "$work/zelk.log"
    [ "$status" -eq 0 ] || fail "zelk ended with status $status"
}
catches_sigterm() {
    local mask
    mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$zelk/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (( (16#$mask >> 14) & 1 ))
}
# Nothing but the program may be in its folder.
only_the_program() {
    [ "$(ls -A "$root/usr/lib/zelk")" = "$1" ] ||
        fail "zelk wrote into the program's folder: $(ls -A "$root/usr/lib/zelk")"
}

run_installed "$home" "${as_user[@]}"
pass "starts as an ordinary user"
only_the_program zelk
saved=$home/.config/zelk/zelk.ini
[ -f "$saved" ] || fail "no settings saved in $saved"
grep -q '^IntervalSec= 3' "$saved" || fail "$saved lacks the settings"
pass "saves its settings in the user's configuration folder"

# --- a run as root ------------------------------------------------------
# Root may write anywhere, the program's folder included, and must not: its
# settings go to its own configuration folder too. An administrator's
# zelk.ini beside the program is the first settings of a user who has none,
# and is never written.
if [ "$(id -u)" -eq 0 ]; then
    root_home=$work/root-home
    mkdir -m 700 "$root_home"
    run_installed "$root_home"
    only_the_program zelk
    grep -q '^IntervalSec= 3' "$root_home/.config/zelk/zelk.ini" ||
        fail "root's settings are not in its configuration folder"
    pass "root's settings stay in root's configuration folder"

    printf '[Option]\r\nHowToExit= 3\r\n' >"$root/usr/lib/zelk/zelk.ini"
    cp "$root/usr/lib/zelk/zelk.ini" "$work/administrators.ini"
    rm -r "$root_home/.config"
    run_installed "$root_home"
    cmp -s "$root/usr/lib/zelk/zelk.ini" "$work/administrators.ini" ||
        fail "the administrator's zelk.ini beside the program changed"
    only_the_program "$(printf 'zelk\nzelk.ini')"
    tr -d '\r' <"$root_home/.config/zelk/zelk.ini" | grep -qx 'HowToExit= 3' ||
        fail "root did not start from the administrator's zelk.ini"
    grep -q '^PosLeft=' "$root_home/.config/zelk/zelk.ini" || fail "root's settings were not saved"
    pass "an administrator's zelk.ini is copied for root, never written"
else
    echo "skipped: the run as root (not root)"
fi
echo "install: all checks passed"
