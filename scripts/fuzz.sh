#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang (ASan, UBSan, libFuzzer) and runs each for
# a bounded time, starting from the seed corpus in tests/fuzz/corpus.
#   scripts/fuzz.sh [seconds per target]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

scripts/install-deps.sh test
# The "fuzz" preset of CMakePresets.json: build-fuzz/, clang, warnings as errors.
cmake --preset fuzz >/dev/null
targets=(profile_file reading_rule message_file proc_stat proc_traffic settings_file)
cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
    mkdir -p "$work/$target"
    cp tests/fuzz/corpus/"$target"/* "$work/$target/"
    echo "fuzz_$target: ${seconds}s"
    (cd "$work" && LC_ALL=C.UTF-8 "$OLDPWD/build-fuzz/tests/fuzz/fuzz_$target" \
        -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 "$target" 2>"$work/$target.log") || {
        tail -n 40 "$work/$target.log"
        echo "fuzz_$target found a failure; the input is in the log above" >&2
        exit 1
    }
done
echo "fuzzing: every target ran clean"
