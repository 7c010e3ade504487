#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that a build, a run or the tests need, asking
# apt-get only for those that are missing.
#   scripts/install-deps.sh build|run|package|test|format|screenshots|bench
set -euo pipefail

build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev
                libgtest-dev libxcb1-dev libxcb-screensaver0-dev)
run_packages=(xvfb xauth fonts-ipafont-gothic)
# Making the Debian package and checking it.
package_packages=(dpkg-dev file lintian appstream libxml2-utils)
# lld links the test programs (the "tests" preset).
test_packages=(lld dbus-daemon python3-dbusmock python3-dbus python3-gi xdotool openbox x11-utils xterm at-spi2-core
               desktop-file-utils clang libclang-rt-14-dev locales
               # a /proc/stat that stops answering, served through FUSE
               python3-fusepy)
# Zelk on Wayland desktops: weston and KWin run headless with XWayland, and
# Qt's Wayland platform for Zelk as a native client.
test_packages+=(weston kwin-wayland xwayland qt6-wayland)
# An X session manager (xsm) to run Zelk in, and iceauth, which xsm needs.
test_packages+=(x11-session-utils x11-xserver-utils)
# The install test makes the package and checks it.
test_packages+=("${package_packages[@]}")
# scripts/check-format.sh: the formatter the sources are kept clean with.
format_packages=(git clang-format)
# scripts/screenshots.sh: zelk on a virtual display under openbox against the
# fake logind, clicked with xdotool, placed with xprop and xwininfo, and shot
# and put together with ImageMagick (import, convert, identify).
screenshots_packages=(dbus-daemon python3-dbusmock python3-dbus xdotool openbox x11-utils imagemagick)
# bench/footprint.sh: the shutdown timers Zelk is compared with, on displays of
# their own beside Zelk against the fake logind.
bench_packages=(kshutdown qshutdown dbus-daemon python3-dbusmock python3-dbus python3-gi x11-utils)

case "${1:-}" in
build) wanted=("${build_packages[@]}") ;;
run) wanted=("${build_packages[@]}" "${run_packages[@]}") ;;
package) wanted=("${build_packages[@]}" "${package_packages[@]}") ;;
test) wanted=("${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}") ;;
format) wanted=("${format_packages[@]}") ;;
screenshots) wanted=("${build_packages[@]}" "${run_packages[@]}" "${screenshots_packages[@]}") ;;
bench) wanted=("${build_packages[@]}" "${run_packages[@]}" "${bench_packages[@]}") ;;
*)
    echo "usage: $0 build|run|package|test|format|screenshots|bench" >&2
    exit 2
    ;;
esac

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
