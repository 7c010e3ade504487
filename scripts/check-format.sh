#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a tracked C++ source differs from what clang-format (with the
# repository's .clang-format) would make of it, and names the places.
# `clang-format -i <file>` mends a file it names.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh format
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "formatting: every tracked C++ source is clang-format clean"
