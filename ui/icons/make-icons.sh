#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the icon in every size a desktop asks for, beside this script:
#   zelk-16.png        drawn pixel by pixel below, since the lines of the
#                      scalable picture would blur at that size
#   zelk.png (32)      drawn by make-icon.sh
#   zelk-48.png ... zelk-256.png  rendered from zelk.svg, whose shapes sit
#                      on whole pixels at 48 and at the multiples of 32
# Needs rsvg-convert (librsvg2-bin) and /usr/bin/python3.
#   ui/icons/make-icons.sh
set -euo pipefail
cd "$(dirname "$0")"

for size in 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "zelk-$size.png" zelk.svg
done

# k border, b tile, w white, g teal, y yellow, r red, . transparent.
/usr/bin/python3 - zelk-16.png <<'PIXELS'
import struct, sys, zlib
rows = '''
..kkkkkkkkkkkk..
.kbbbbbbbbbbbbk.
kbbbbbbwwbbbbbbk
kbbbbwbwwbwbbbbk
kbbbwbbwwbbwbbbk
kbbbwbbwwbbwbbbk
kbbbwbbbbbbwbbbk
kbbbwbbbbbbwbbbk
kbbbbwbbbbwbbbbk
kbbbbbwwwwbbbbbk
kbbbwbbbbbbbbbbk
kbggwggyyyrrrrbk
kbggwggyyyrrrrbk
kbggwggyyyrrrrbk
.kbwwwbbbbbbbbk.
..kkkkkkkkkkkk..
'''.split()
colours = {'.': (0, 0, 0, 0), 'k': (0x0b, 0x1a, 0x2e, 255), 'b': (0x1d, 0x35, 0x57, 255),
           'w': (255, 255, 255, 255), 'g': (0x2a, 0x9d, 0x8f, 255),
           'y': (0xe9, 0xc4, 0x6a, 255), 'r': (0xe6, 0x39, 0x46, 255)}
raw = b''.join(b'\0' + bytes(v for c in row for v in colours[c]) for row in rows)
def chunk(kind, data):
    return (struct.pack('>I', len(data)) + kind + data +
            struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))
png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 16, 16, 8, 6, 0, 0, 0)) +
       chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
open(sys.argv[1], 'wb').write(png)
PIXELS
