#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Zelk with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
# The "tests" preset of CMakePresets.json: build-tests/, warnings as errors.
cmake --preset tests >/dev/null
cmake --build --preset tests
ctest --preset tests
