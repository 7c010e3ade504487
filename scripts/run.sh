#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Zelk and starts it. Without a display, Zelk runs on a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
# The "run" preset of CMakePresets.json: build/, the program alone.
cmake --preset run >/dev/null
cmake --build --preset run

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting Zelk on a virtual display (Xvfb :99)."
    Xvfb :99 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null' EXIT
    export DISPLAY=:99
    sleep 1
fi
build/app/zelk
