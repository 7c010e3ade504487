#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Zelk installed system-wide, run by an ordinary user: the program in a
# folder that belongs to root, started as user and group 65534 on the
# offscreen platform and closed with SIGTERM (which saves, as a close does).
#   installed-as-nobody.sh <zelk binary>
# Checks that the settings go to and come back from the user's configuration
# folder, that zelkmsg.ini and zelk.ico are looked for there first, that a
# zelk.ini made writable beside the installed program is still never written
# (while one beside a copy in a closed folder of its own is saved in place),
# and that an unreadable one is reported and left alone. Exit status 77
# (skipped) when not root or without setpriv.
set -eu
binary=$1
skip() {
    echo "skipped: $*"
    exit 77
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || skip "needs root to make a root-owned folder and to become user 65534"
command -v setpriv >/dev/null || skip "setpriv (util-linux) is missing"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
program=$scratch/lib/zelk
mkdir -p "$program"
cp "$binary" "$program/zelk"
chmod 755 "$scratch/lib" "$program" "$program/zelk"
home=$scratch/home
mkdir "$home"
chown 65534:65534 "$home"
own=$home/.config/zelk
printf '[Option]\r\nIntervalSec= 7\r\nHowToExit= 3\r\n' >"$program/zelk.ini"
chmod 644 "$program/zelk.ini"
cp "$program/zelk.ini" "$scratch/original.ini"

# Runs Zelk ($zelk, the installed one unless set) as user 65534 until it has
# set up its signal handlers, then ends it with SIGTERM; its standard error
# lands in $scratch/stderr.
zelk=$program/zelk
run_zelk() {
    env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen \
        XDG_RUNTIME_DIR="$home" "$@" \
        DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/zelk-tests-never-use-the-system-bus \
        DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zelk-tests-never-use-the-session-bus \
        setpriv --reuid=65534 --regid=65534 --clear-groups "$zelk" 2>"$scratch/stderr" &
    pid=$!
    tries=0
    until mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) &&
        [ -n "$mask" ] && [ $(((0x$mask >> 14) & 1)) -eq 1 ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 500 ] || { kill -KILL "$pid"; fail "Zelk did not start"; }
        sleep 0.02
    done
    kill -TERM "$pid"
    wait "$pid" || fail "Zelk ended with status $?: $(cat "$scratch/stderr")"
}
has_line() {
    tr -d '\r' <"$1" | grep -qxF "$2" || fail "no line '$2' in $1: $(cat "$1")"
}

# 1. The user has no settings yet: they start from the program's copy and are
# saved in the user's folder, which only the user may enter.
run_zelk
has_line "$own/zelk.ini" "IntervalSec= 7"
has_line "$own/zelk.ini" "HowToExit= 3"
grep -q '^PosLeft=' "$own/zelk.ini" || fail "no position saved in $own/zelk.ini"
cmp -s "$program/zelk.ini" "$scratch/original.ini" || fail "the program's zelk.ini changed"
[ "$(stat -c '%u %a' "$own")" = "65534 700" ] || fail "$own is $(stat -c '%u %a' "$own")"

# 2. They are read back from there and saved there again.
sed -i 's/^IntervalSec= 7/IntervalSec= 9/' "$own/zelk.ini"
run_zelk
has_line "$own/zelk.ini" "IntervalSec= 9"
has_line "$own/zelk.ini" "HowToExit= 3"

# 3. zelk.ico (here one that is no picture, which Zelk names on standard
# error) is taken from the user's folder first, then beside the program.
echo "no picture" >"$program/zelk.ico"
echo "no picture" >"$own/zelk.ico"
run_zelk
grep -q "$own/zelk.ico" "$scratch/stderr" || fail "not the user's icon: $(cat "$scratch/stderr")"
rm "$own/zelk.ico"
run_zelk
grep -q "$program/zelk.ico" "$scratch/stderr" || fail "not the program's icon: $(cat "$scratch/stderr")"
rm "$program/zelk.ico"

# 4. $XDG_CONFIG_HOME names the configuration folder.
run_zelk XDG_CONFIG_HOME="$home/xdg"
has_line "$home/xdg/zelk/zelk.ini" "HowToExit= 3"

# 5. A zelk.ini that the administrator made writable beside the installed
# program is still never written: the user's settings start from it and are
# saved in the user's folder.
rm -rf "$home/.config" "$home/xdg"
chmod 666 "$program/zelk.ini"
run_zelk
cmp -s "$program/zelk.ini" "$scratch/original.ini" || fail "the program's zelk.ini was written"
grep -q '^PosLeft=' "$own/zelk.ini" || fail "not saved in the user's folder"
has_line "$own/zelk.ini" "HowToExit= 3"
[ -z "$(ls -A "$program" | grep -v '^zelk$\|^zelk.ini$')" ] || fail "left over: $(ls -A "$program")"

# 5b. A copy of Zelk in a folder of its own that the user may not write, with
# a zelk.ini the user may: that file is used and saved in place (the same
# file, no copy in the user's folder).
copy=$scratch/tools/zelk-copy
mkdir -p "$copy"
cp "$binary" "$copy/zelk"
cp "$scratch/original.ini" "$copy/zelk.ini"
chmod 755 "$scratch/tools" "$copy" "$copy/zelk"
chmod 666 "$copy/zelk.ini"
rm -rf "$home/.config"
inode=$(stat -c %i "$copy/zelk.ini")
zelk=$copy/zelk
run_zelk
zelk=$program/zelk
grep -q '^PosLeft=' "$copy/zelk.ini" || fail "not saved in place: $(cat "$copy/zelk.ini")"
has_line "$copy/zelk.ini" "HowToExit= 3"
[ "$(stat -c %i "$copy/zelk.ini")" = "$inode" ] || fail "zelk.ini was replaced, not written"
[ ! -e "$own/zelk.ini" ] || fail "a copy was made in the user's folder"
[ -z "$(ls -A "$copy" | grep -v '^zelk$\|^zelk.ini$')" ] || fail "left over: $(ls -A "$copy")"

# 6. A zelk.ini that the user may not read: said so, defaults used, and the
# file left alone (no copy with the defaults either).
rm -rf "$home/.config"
cp "$scratch/original.ini" "$program/zelk.ini"
chmod 600 "$program/zelk.ini"
run_zelk
grep -q "cannot read $program/zelk.ini" "$scratch/stderr" ||
    fail "no word about the unreadable file: $(cat "$scratch/stderr")"
cmp -s "$program/zelk.ini" "$scratch/original.ini" || fail "the unreadable zelk.ini changed"
[ ! -e "$own/zelk.ini" ] || fail "the defaults were saved in the user's folder"
echo "passed"
