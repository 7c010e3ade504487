#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package build-package/zelk_<version>_<arch>.deb: a
# release build with Debian's hardening flags, put together by CPack.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh package
# Every hardening feature Debian knows, immediate binding included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake takes no CPPFLAGS, so the preprocessor's flags (_FORTIFY_SOURCE) go
# in with the compiler's. Given on the command line, they also reach a build
# folder configured before.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# The "package" preset of CMakePresets.json: build-package/, a release build
# for /usr.
cmake --preset package -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build --preset package
cpack --config build-package/CPackConfig.cmake -B build-package >/dev/null
package=build-package/zelk_$(sed -n 's/^project(zelk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)_$(dpkg --print-architecture).deb
[ -f "$package" ] || { echo "package.sh: CPack made no $package" >&2; exit 1; }
echo "$package"
