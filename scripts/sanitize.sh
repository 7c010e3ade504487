#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the logic tests (label "unit"); any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
# The "sanitize" preset of CMakePresets.json: build-sanitize/, warnings as
# errors; its test preset sets the sanitizers' options.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize
