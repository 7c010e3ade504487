#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What Zelk costs to leave running, side by side in one run with the
# shutdown timers people run instead (Debian's kshutdown and qshutdown), a
# bare Qt Widgets window of the same size, and a prototype of a sampler in a
# process of its own (bench/sampler_process.c, docs/sampler-process.md).
#
# Every program runs on an Xvfb and a session bus of its own, all of them
# against the fake logind of tests/support/with-fake-logind, which has 20
# sessions and 5 locks (a desktop's: none holds the count). Zelk and the
# sampler prototype see a desktop whose figure moves: stand-ins for /proc
# (tests/e2e's ProcStandIns, in a mount namespace of their own, which needs
# root) with each processor a few percent busy, drawn anew every second.
# Each round starts every program afresh, arms the armed ones, measures a
# window of CPU_WINDOW_SECONDS, then STILL_TICKS ticks in which nothing
# changes (the figure steady, and a steady download holding the armed
# count). Each figure is the median of the rounds, with its range:
#   <program>_cpu_per_minute         processor time, in ms a minute, of:
#       zelk, zelk_armed             Zelk disarmed, and armed with every
#                                    activity condition (its countdown out
#                                    of reach);
#       kshutdown, kshutdown_armed   KShutdown idle, and armed with its
#                                    inactivity trigger (--logout
#                                    --inactivity 600);
#       qshutdown                    qshutdown idle;
#       bare, text, wake             the bare window, with one label of
#                                    Japanese text, and woken as Zelk's
#                                    monitor used to wake its window;
#       sampler_process              the prototype, armed;
#   <program>_xserver_cpu_per_minute, <program>_session_bus_cpu_per_minute
#                                    what its X server and its session bus
#                                    spend answering it;
#   <program>_wakeups_per_tick, <program>_forced_switches_per_tick
#                                    voluntary and forced context switches
#                                    of all its threads per 3 s (Zelk's tick);
#   <program>_system_bus_messages_per_minute,
#   <program>_session_bus_messages_per_minute
#                                    messages it sent on each bus (read with
#                                    dbus-monitor, by its connections' names);
#   <program>_bus_messages_unchanged_tick
#                                    messages it sent in a still tick;
#   zelk*_thread_<name>_cpu_per_minute
#                                    Zelk's processor time by thread;
#   <program>_rss                    resident memory at the window's end;
#   sampler_process_window_wakes_per_minute
#                                    the lines the prototype wrote, each of
#                                    which would wake the window;
#   <name>_startup                   start-up to a mapped window, in turns;
# and the ratios, each worked out in its round: zelk_disarmed_cpu_ratio_to_
# cheaper_peer (goal at most 2.0), zelk_armed_cpu_ratio_to_kshutdown_armed
# (1.0), wakeups_per_armed_tick (2), bus_messages_unchanged_tick (0, the
# more of the disarmed and the armed Zelk), rss_ratio (Zelk over the bare
# window, 1.05); the baseline's have "baseline_" before the last three. The
# cheaper idle peer is the cheaper of those that woke at all in the window
# (KShutdown disarmed may sleep throughout); the ratios to each peer are
# there too. Lines beginning with # say which peer was the cheaper and
# whether each goal is met. Progress, each round's figures and the messages
# sent in the still ticks go to standard error.
#
#   bench/footprint.sh [build folder]   (default: build-tests)
# Environment: ROUNDS (default 5), CPU_WINDOW_SECONDS (60), STILL_TICKS (5),
# RUNS (start-ups per program, 11); QUICK=1 makes those 1, 30, 2 and 1 for a
# try (any of them set still counts; KShutdown disarmed wakes about once a
# minute, so a shorter window than 60 s tells no ratio to the cheaper idle
# peer, and the goal line says so); BASELINE_ZELK (another zelk program, an
# earlier build say, to run beside the others, disarmed and armed, as
# "zelk_baseline": the same figures, so that before and after come from one
# run); KEEP_WORK=1 keeps the programs' output and the bus logs. Needs root
# and the packages of scripts/install-deps.sh bench; the machine's other
# load falls on every program alike, so the ratios are what count.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tests}

# Everything asks only the fake logind and private session buses.
if [ -z "${ZELK_FAKE_LOGIND_BUS:-}" ]; then
    exec tests/support/with-fake-logind -- "$0" "$@"
fi

# The benchmarks are built on request only.
if [ -f "$build/CMakeCache.txt" ]; then
    cmake --build "$build" --target zelk bare_window sampler_process >&2
fi
for program in "$build/app/zelk" "$build/bench/bare_window" "$build/bench/sampler_process" \
    /usr/bin/kshutdown /usr/bin/qshutdown /usr/bin/dbus-monitor /usr/bin/xev /usr/bin/Xvfb; do
    [ -x "$program" ] || {
        echo "footprint.sh: $program is missing; build first, and scripts/install-deps.sh bench" >&2
        exit 1
    }
done
if [ -n "${BASELINE_ZELK:-}" ] && [ ! -x "$BASELINE_ZELK" ]; then
    echo "footprint.sh: BASELINE_ZELK=$BASELINE_ZELK is no program" >&2
    exit 1
fi

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER
exec /usr/bin/python3 bench/footprint.py "$build"
