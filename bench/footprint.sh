#!/usr/bin/env bash
# What Zelk costs to leave running, next to a bare Qt Widgets window of the same
# size measured in the same run: start-up time to a visible window, resident
# memory after 10 seconds, and CPU time per minute while it monitors.
#   bench/footprint.sh [build folder]   (default: build-tests)
# Prints one "name value unit" line per figure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tests}
runs=${RUNS:-5}
cpu_window=${CPU_WINDOW_SECONDS:-60}

work=$(mktemp -d)
display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Zelk keeps its files beside itself: run a copy from a folder of its own, with
# the default settings.
cp "$build/app/zelk" "$work/zelk"
cp "$build/bench/bare_window" "$work/bare_window"

now_ms() { date +%s%3N; }

# Starts a program and prints the milliseconds until its window is visible;
# leaves the process id in $started.
start_and_wait() {
    local program=$1 title=$2 begin
    begin=$(now_ms)
    "$program" >/dev/null 2>&1 &
    started=$!
    until xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1; do
        sleep 0.005
    done
    echo $(($(now_ms) - begin))
}

stop() {
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

cpu_ms() { # user + system time of a process in milliseconds
    awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) * 1000 / hz}' "/proc/$1/stat"
}

measure() { # program title prefix
    local program=$1 title=$2 prefix=$3 times=() ms rss before after
    for _ in $(seq "$runs"); do
        ms=$(start_and_wait "$program" "$title")
        times+=("$ms")
        stop "$started"
    done
    startup=$(printf '%s\n' "${times[@]}" | median)
    start_and_wait "$program" "$title" >/dev/null
    sleep 10
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$started/status")
    before=$(cpu_ms "$started")
    sleep "$cpu_window"
    after=$(cpu_ms "$started")
    stop "$started"
    cpu=$(awk -v a="$after" -v b="$before" -v s="$cpu_window" 'BEGIN {printf "%.1f", (a - b) * 60 / s}')
    echo "${prefix}_startup $startup ms"
    echo "${prefix}_rss $rss KiB"
    echo "${prefix}_cpu_per_minute $cpu ms"
    eval "${prefix}_startup=$startup ${prefix}_rss=$rss ${prefix}_cpu=$cpu"
}

measure "$work/bare_window" BareWindow bare
measure "$work/zelk" Zelk zelk
awk -v z="$zelk_startup" -v b="$bare_startup" 'BEGIN {printf "startup_ratio %.2f x\n", z / b}'
awk -v z="$zelk_rss" -v b="$bare_rss" 'BEGIN {printf "rss_ratio %.2f x\n", z / b}'
