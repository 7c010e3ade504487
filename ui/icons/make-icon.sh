#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws Zelk's 32 x 32 icon: a power symbol above a small usage gauge on a
# rounded dark-blue tile. Needs ImageMagick's convert.
#   ui/icons/make-icon.sh [output.png]   (default: zelk.png beside this script)
set -euo pipefail
out=${1:-"$(dirname "$0")/zelk.png"}

convert -size 32x32 xc:none \
    -fill '#1d3557' -stroke '#0b1a2e' -strokewidth 1 -draw 'roundrectangle 0.5,0.5 31.5,31.5 6,6' \
    -fill none -stroke white -strokewidth 2.5 -draw 'arc 8,5 24,21 -55,235' \
    -stroke white -strokewidth 2.5 -draw 'line 16,3 16,12' \
    -stroke none -fill '#2a9d8f' -draw 'rectangle 5,24 13,28' \
    -fill '#e9c46a' -draw 'rectangle 14,24 20,28' \
    -fill '#e63946' -draw 'rectangle 21,24 26,28' \
    -fill white -draw 'polygon 9,22 7,30 11,30' \
    -depth 8 -define png:color-type=6 -strip "$out"
