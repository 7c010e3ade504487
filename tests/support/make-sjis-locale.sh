#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Compiles the ja_JP.SJIS locale into a folder of the test's own, so that a
# Shift_JIS locale is there without touching the system's locales:
#   make-sjis-locale.sh <folder>      then LOCPATH=<folder> LC_ALL=ja_JP.SJIS
# Exit status 77 (skip) when the locale sources (Debian package "locales")
# are missing; anything else that fails is an error.
set -eu
folder=$1
command -v localedef >/dev/null || { echo "localedef is missing" >&2; exit 77; }
[ -e /usr/share/i18n/locales/ja_JP ] || { echo "no ja_JP locale source" >&2; exit 77; }
ls /usr/share/i18n/charmaps/SHIFT_JIS* >/dev/null 2>&1 || { echo "no SHIFT_JIS charmap" >&2; exit 77; }
mkdir -p "$folder"
# Shift_JIS is not ASCII below 0x80 ("\" is the yen sign): localedef warns.
localedef --no-warnings=ascii -i ja_JP -f SHIFT_JIS "$folder/ja_JP.SJIS"
