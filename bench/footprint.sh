#!/usr/bin/env bash
# What Zelk costs to leave running, next to a bare Qt Widgets window of the same
# size measured in the same run: start-up time to a visible window, resident
# memory after 10 seconds, and CPU time per minute while it monitors. The same
# bare window with one label of Japanese text ("text") shows what drawing any
# text costs on its own, and the bare window woken as often as Zelk's monitor
# wakes ("wake") what the wake-ups alone cost on this machine.
#   bench/footprint.sh [build folder]   (default: build-tests)
# Environment: RUNS (start-ups per program, default 11), CPU_WINDOW_SECONDS
# (default 60).
# Prints one "name value unit" line per figure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tests}
runs=${RUNS:-11}
cpu_window=${CPU_WINDOW_SECONDS:-60}

for program in "$build/app/zelk" "$build/bench/bare_window"; do
    [ -x "$program" ] || { echo "footprint.sh: $program is missing; build first" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=
watcher=
running=
cleanup() {
    [ -n "$running" ] && kill -KILL "$running" 2>/dev/null
    [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself, so that the benchmark can run
# beside the tests and other displays.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" \
    >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "footprint.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")
export QT_QPA_PLATFORM=xcb
# Zelk never gets near an exit request here; should it try, no bus answers.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/zelk-footprint-has-no-system-bus
# Without a session bus libdbus would start one for the display (autolaunch)
# inside the first start-up measured.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zelk-footprint-has-no-session-bus

# Zelk keeps its files beside itself: run a copy from a folder of its own.
mkdir "$work/zelk" "$work/bare"
cp "$build/app/zelk" "$work/zelk/zelk"
cp "$build/bench/bare_window" "$work/bare/bare_window"

# Every window that appears is reported by xev on the root window as it is
# mapped. Waiting for that costs the programs nothing, where polling with a
# client of its own every few milliseconds would compete with them.
mkfifo "$work/maps"
stdbuf -oL xev -root -event substructure >"$work/maps" &
watcher=$!
exec 4<"$work/maps"
sleep 0.2

now_ms() { date +%s%3N; }

declare -A commands=(
    [bare]="$work/bare/bare_window"
    [text]="$work/bare/bare_window CPU使用率"
    [wake]="$work/bare/bare_window --wake"
    [zelk]="$work/zelk/zelk"
)

# Starts a program and waits until its window is mapped: sets $running to its
# process id and $startup_ms to the time that took.
start_and_wait() {
    local program=$1 begin line
    # Each start-up with the default settings: nothing from an earlier run.
    rm -f "$work/zelk/zelk.ini"
    begin=$(now_ms)
    # shellcheck disable=SC2086 # the command and its argument
    ${commands[$program]} >/dev/null 2>&1 &
    running=$!
    while true; do
        if ! read -r -t 10 line <&4; then
            echo "footprint.sh: no window from $program" >&2
            exit 1
        fi
        [[ $line == MapNotify* ]] && break
    done
    startup_ms=$(($(now_ms) - begin))
}

stop_running() {
    kill -TERM "$running" 2>/dev/null || true
    wait "$running" 2>/dev/null || true
    running=
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

cpu_ns() { # time the process has run on a processor, in nanoseconds
    awk '{print $1}' "/proc/$1/schedstat"
}

# Start-ups of the programs take turns, so that other load on the machine
# falls on all alike.
declare -A startup_times
for _ in $(seq "$runs"); do
    for program in bare text zelk; do
        start_and_wait "$program"
        startup_times[$program]+="$startup_ms "
        sleep 0.3
        stop_running
    done
done

measure() { # program
    local program=$1 rss before after startup= cpu
    if [ -n "${startup_times[$program]:-}" ]; then
        startup=$(tr ' ' '\n' <<<"${startup_times[$program]}" | grep . | median)
    fi
    start_and_wait "$program"
    sleep 10
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$running/status")
    before=$(cpu_ns "$running")
    sleep "$cpu_window"
    after=$(cpu_ns "$running")
    stop_running
    cpu=$(awk -v a="$after" -v b="$before" -v s="$cpu_window" \
        'BEGIN {printf "%.1f", (a - b) / 1e6 * 60 / s}')
    # The woken window starts as the bare one does: its start-ups are not timed.
    if [ -n "$startup" ]; then echo "${program}_startup $startup ms"; fi
    echo "${program}_rss $rss KiB"
    echo "${program}_cpu_per_minute $cpu ms"
    eval "${program}_startup=$startup ${program}_rss=$rss"
}

measure bare
measure text
measure wake
measure zelk
ratio() { awk -v a="$2" -v b="$3" -v name="$1" 'BEGIN {printf "%s %.2f x\n", name, a / b}'; }
ratio startup_ratio "$zelk_startup" "$bare_startup"
ratio rss_ratio "$zelk_rss" "$bare_rss"
ratio text_startup_ratio "$text_startup" "$bare_startup"
ratio text_rss_ratio "$text_rss" "$bare_rss"
