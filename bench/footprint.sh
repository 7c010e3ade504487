#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What Zelk costs to leave running, next to a bare Qt Widgets window of the
# same size and, side by side in one run, the shutdown timers people run
# instead (Debian's kshutdown and qshutdown):
#   - start-up time to a visible window and resident memory after 10 seconds,
#     of Zelk, the bare window and the bare window with one label of
#     Japanese text ("text", what drawing any text costs on its own);
#   - processor time per minute of every program, all started together, each
#     on an Xvfb and a session bus of its own: Zelk disarmed, Zelk armed with
#     every activity condition on (it reads /proc, asks the fake logind of
#     tests/support/with-fake-logind about locks and sessions, its session bus
#     about desktop inhibitions and the X server about input; StartExitSec is
#     set out of reach so that the countdown never opens), kshutdown,
#     qshutdown, the bare window and the bare window woken as often as Zelk's
#     monitor wakes its window ("wake", what the wake-ups alone cost here).
#   bench/footprint.sh [build folder]   (default: build-tests)
# Environment: RUNS (start-ups per program, default 11), CPU_WINDOW_SECONDS
# (default 60), BASELINE_ZELK (another zelk program, an earlier build say, to
# run disarmed beside the others as "zelk_baseline").
# Prints one "name value unit" line per figure. Needs the packages of
# scripts/install-deps.sh bench.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tests}
runs=${RUNS:-11}
cpu_window=${CPU_WINDOW_SECONDS:-60}

# The armed Zelk asks logind: only ever the fake one, on a private bus.
if [ -z "${ZELK_FAKE_LOGIND_BUS:-}" ]; then
    exec tests/support/with-fake-logind -- "$0" "$@"
fi

# The benchmarks are built on request only.
if [ -f "$build/CMakeCache.txt" ]; then
    cmake --build "$build" --target zelk bare_window
fi
for program in "$build/app/zelk" "$build/bench/bare_window" /usr/bin/kshutdown /usr/bin/qshutdown; do
    [ -x "$program" ] || {
        echo "footprint.sh: $program is missing; build first, and scripts/install-deps.sh bench" >&2
        exit 1
    }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Starts a process in the background and keeps its id for the clean-up.
# Redirections given to spawn apply to the process (no FIFOs: the shell
# itself would wait for their reader).
spawn() {
    "$@" &
    pids+=($!)
}

# An Xvfb of its own for `name`, its display in $display: Xvfb picks a free
# display number itself, so that the benchmark can run beside the tests and
# other displays.
start_display() { # name
    local name=$1
    spawn Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp \
        3>"$work/display-$name" >/dev/null 2>&1
    for _ in $(seq 100); do [ -s "$work/display-$name" ] && break; sleep 0.05; done
    [ -s "$work/display-$name" ] || { echo "footprint.sh: Xvfb did not start" >&2; exit 1; }
    display=":$(head -n 1 "$work/display-$name")"
}

# A session bus of its own for `name`, its address in $bus, which activates
# nothing: each program holds its single-instance name there, and no desktop
# service can start.
start_session_bus() { # name
    local name=$1
    spawn dbus-daemon --config-file=tests/support/fake-session-bus.conf --nofork --nopidfile \
        --print-address=3 3>"$work/bus-$name" 2>/dev/null
    for _ in $(seq 100); do [ -s "$work/bus-$name" ] && break; sleep 0.05; done
    [ -s "$work/bus-$name" ] || { echo "footprint.sh: dbus-daemon did not start" >&2; exit 1; }
    bus=$(head -n 1 "$work/bus-$name")
}

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER

# Zelk keeps its files beside itself: each run of it is a copy in a folder of
# its own.
for copy in zelk zelk_armed; do
    mkdir "$work/$copy"
    cp "$build/app/zelk" "$work/$copy/zelk"
done
if [ -n "${BASELINE_ZELK:-}" ]; then
    mkdir "$work/zelk_baseline"
    cp "$BASELINE_ZELK" "$work/zelk_baseline/zelk"
fi
mkdir "$work/bare" "$work/home"
cp "$build/bench/bare_window" "$work/bare/bare_window"
# The armed Zelk never reaches its countdown.
printf '[Option]\nStartExitSec=1000000000\n' >"$work/zelk_armed/zelk.ini"

declare -A commands=(
    [bare]="$work/bare/bare_window"
    [text]="$work/bare/bare_window CPU使用率"
    [wake]="$work/bare/bare_window --wake"
    [zelk]="$work/zelk/zelk"
    [zelk_armed]="$work/zelk_armed/zelk"
    [kshutdown]="/usr/bin/kshutdown"
    [qshutdown]="/usr/bin/qshutdown"
    [zelk_baseline]="$work/zelk_baseline/zelk"
)
declare -A running
display=
bus=

# Starts a program on its own display and session bus; its process id goes
# to running[name].
start_program() { # name
    local name=$1
    start_display "$name"
    start_session_bus "$name"
    # shellcheck disable=SC2086 # the command and its argument
    DISPLAY=$display DBUS_SESSION_BUS_ADDRESS=$bus HOME=$work/home XDG_RUNTIME_DIR=$work/home \
        spawn ${commands[$name]} >"$work/output-$name" 2>&1
    running[$name]=${pids[-1]}
    echo "$display" >"$work/display-of-$name"
}

now_ms() { date +%s%3N; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# Start-ups, one program at a time on one display, taking turns so that other
# load on the machine falls on all alike; each window's mapping is reported by
# xev on the root window, which costs the programs nothing.
startup_times() {
    local line begin pid
    start_display startup
    start_session_bus startup
    mkfifo "$work/maps"
    DISPLAY=$display stdbuf -oL xev -root -event substructure >"$work/maps" &
    pids+=($!)
    exec 4<"$work/maps"
    sleep 0.2
    declare -gA startup_ms
    for _ in $(seq "$runs"); do
        for program in bare text zelk; do
            rm -f "$work/zelk/zelk.ini"
            begin=$(now_ms)
            # shellcheck disable=SC2086 # the command and its argument
            DISPLAY=$display DBUS_SESSION_BUS_ADDRESS=$bus HOME=$work/home \
                ${commands[$program]} >/dev/null 2>&1 &
            pid=$!
            while true; do
                if ! read -r -t 10 line <&4; then
                    echo "footprint.sh: no window from $program" >&2
                    exit 1
                fi
                [[ $line == MapNotify* ]] && break
            done
            startup_ms[$program]+="$(($(now_ms) - begin)) "
            sleep 0.3
            kill -TERM "$pid"
            wait "$pid" 2>/dev/null || true
        done
    done
    for program in bare text zelk; do
        echo "${program}_startup $(tr ' ' '\n' <<<"${startup_ms[$program]}" | grep . | median) ms"
    done
}

cpu_ns() { # pid: the processor time of all its threads, in nanoseconds
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{sum += $1} END {printf "%d", sum}'
}

rss_kib() { # pid
    awk '/^VmRSS:/ {print $2}' "/proc/$1/status"
}

startup_times

programs=(bare text wake zelk zelk_armed kshutdown qshutdown)
if [ -n "${BASELINE_ZELK:-}" ]; then
    programs+=(zelk_baseline)
fi
for program in "${programs[@]}"; do
    start_program "$program"
done
sleep 5
# Armed with a click on the reserve button, as a user arms it; the click is
# input, which the first armed tick reports on standard error.
armed_display=$(cat "$work/display-of-zelk_armed")
zelk_window=$(DISPLAY=$armed_display xdotool search --sync --onlyvisible --name '^Zelk$' | head -n 1)
DISPLAY=$armed_display xdotool mousemove --window "$zelk_window" 44 68 click 1
for _ in $(seq 100); do grep -q 'waiting: ' "$work/output-zelk_armed" && break; sleep 0.1; done
grep -q 'waiting: ' "$work/output-zelk_armed" || {
    echo "footprint.sh: the armed Zelk did not arm" >&2
    exit 1
}
sleep 5

declare -A rss before after
for program in "${programs[@]}"; do
    rss[$program]=$(rss_kib "${running[$program]}")
    before[$program]=$(cpu_ns "${running[$program]}")
done
sleep "$cpu_window"
for program in "${programs[@]}"; do
    after[$program]=$(cpu_ns "${running[$program]}")
done
grep -q 'countdown\|exit request' "$work/output-zelk_armed" &&
    echo "footprint.sh: the armed Zelk reached its countdown" >&2

for program in "${programs[@]}"; do
    echo "${program}_rss ${rss[$program]} KiB"
    awk -v a="${after[$program]}" -v b="${before[$program]}" -v s="$cpu_window" -v n="$program" \
        'BEGIN {printf "%s_cpu_per_minute %.1f ms\n", n, (a - b) / 1e6 * 60 / s}'
done
ratio() { awk -v a="$2" -v b="$3" -v name="$1" 'BEGIN {printf "%s %.2f x\n", name, a / b}'; }
ratio rss_ratio_to_text "${rss[zelk]}" "${rss[text]}"
ratio rss_ratio_to_bare "${rss[zelk]}" "${rss[bare]}"
ratio text_rss_ratio "${rss[text]}" "${rss[bare]}"
cheaper_peer=$(awk -v k="${after[kshutdown]}" -v kb="${before[kshutdown]}" \
    -v q="${after[qshutdown]}" -v qb="${before[qshutdown]}" \
    'BEGIN {print (k - kb < q - qb) ? "kshutdown" : "qshutdown"}')
ratio zelk_armed_cpu_ratio_to_cheaper_peer \
    "$((after[zelk_armed] - before[zelk_armed]))" \
    "$((after[$cheaper_peer] - before[$cheaper_peer]))"
