#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the screenshot for the README: the main window and the countdown
# dialog side by side, each with its window-manager frame, as docs/zelk.png.
#   scripts/screenshots.sh [build folder]   (default: build)
# Runs a copy of the built zelk on its own Xvfb display with openbox, against
# the fake logind of the tests: the countdown is started for real, and should
# it ever run out, its request goes to the fake.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

if [ -z "${ZELK_FAKE_LOGIND_BUS:-}" ]; then
    scripts/install-deps.sh screenshots
    exec tests/support/with-fake-logind -- "$0" "$@"
fi
if [ "${DBUS_SYSTEM_BUS_ADDRESS:-}" != "$ZELK_FAKE_LOGIND_BUS" ]; then
    echo "screenshots.sh: the system bus is not the fake logind's private bus" >&2
    exit 1
fi
[ -x "$build/app/zelk" ] || { echo "screenshots.sh: build $build/app/zelk first" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 800x480x24 -dpi 96 -nolisten tcp 3>"$work/display" \
    >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -n 1 "$work/display")
export QT_QPA_PLATFORM=xcb HOME=$work XDG_RUNTIME_DIR=$work
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zelk-screenshots-session-bus
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do sleep 0.05; done

# Every sample counts as low, so the countdown opens one tick after arming.
mkdir "$work/app"
cp "$build/app/zelk" "$work/app/zelk"
cat >"$work/app/zelk.ini" <<'EOF'
[MainWindow]
PosLeft=600
PosTop=600
[Option]
IntervalSec=2
StartExitSec=1
StartExitRate=100
CountDownSec=10
HowToExit=1
ForceExit=0
EOF
"$work/app/zelk" >/dev/null 2>&1 &
zelk=$!
pids+=("$zelk")

wait_for_window() {
    local id
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.05
    done
    echo "screenshots.sh: no window titled $1" >&2
    exit 1
}

main=$(wait_for_window Zelk)
# The reserve button, 120, 840, 1095 x 375 twips: its middle at 15 twips a pixel.
read -r x y < <(xwininfo -id "$main" |
    awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
xdotool mousemove --sync $((x + 44)) $((y + 68)) click 1
countdown=$(wait_for_window カウントダウン)
xdotool mousemove 0 0
sleep 0.3

import -frame -window "$main" "$work/main.png"
import -frame -window "$countdown" "$work/countdown.png"
kill "$zelk"

mkdir -p docs
convert "$work/main.png" -size 8x1 xc:white "$work/countdown.png" -background white \
    -gravity center +append -bordercolor white -border 8 -strip +dither -colors 64 \
    PNG8:docs/zelk.png
echo "docs/zelk.png: $(identify -format '%wx%h' docs/zelk.png), $(stat -c %s docs/zelk.png) bytes"
