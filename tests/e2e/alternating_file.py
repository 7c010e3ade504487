#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
'''A FUSE file system of one file, "file", that serves the content of a
source file as it is at every other read, and changed at the others: a
device that comes and goes between the readings of a /proc file.

    alternating_file.py SOURCE MOUNT_POINT rename OLD FIRST SECOND
    alternating_file.py SOURCE MOUNT_POINT drop TEXT
    alternating_file.py SOURCE MOUNT_POINT cut BYTES

rename: OLD reads as FIRST and SECOND by turns (an interface that is tun0,
then tun1); drop: the lines that hold TEXT are left out of every other read
(a file that ends before them, a processor line that is missing); cut:
every other read ends BYTES before the end (a read cut short in its last
line).

A read from the top of the file starts a new reading, and the rest of that
reading is served from the same text. Runs in the foreground until it is
unmounted or ended. Reads bypass the page cache, so that each one reaches
this program. Needs python3-fusepy and /dev/fuse.
'''

import errno
import os
import stat
import sys
import threading

from fusepy import FUSE, FuseOSError, Operations

NAME = '/file'
# More than any change makes the text grow by: the reader reads to the end
# of what is served, whatever size the file is said to have.
SIZE_MARGIN = 4096


class AlternatingFile(Operations):
    def __init__(self, source, change):
        self._source = source
        self._change = change
        self._readings = 0
        self._text = b''
        self._lock = threading.Lock()

    def getattr(self, path, fh=None):
        if path == '/':
            return {'st_mode': stat.S_IFDIR | 0o755, 'st_nlink': 2}
        if path == NAME:
            return {'st_mode': stat.S_IFREG | 0o444, 'st_nlink': 1,
                    'st_size': os.path.getsize(self._source) + SIZE_MARGIN}
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return ['.', '..', NAME[1:]]

    def open(self, path, flags):
        if path != NAME:
            raise FuseOSError(errno.ENOENT)
        return 0

    def read(self, path, size, offset, fh):
        with self._lock:
            if offset == 0:
                with open(self._source, 'rb') as source:
                    self._text = self._change(source.read(), self._readings % 2)
                self._readings += 1
            return self._text[offset:offset + size]


def renamed(old, first, second):
    return lambda text, turn: text.replace(old, (first, second)[turn])


def dropped(needle):
    def change(text, turn):
        if turn == 0:
            return text
        return b''.join(line for line in text.splitlines(keepends=True) if needle not in line)
    return change


def cut(count):
    return lambda text, turn: text[:-int(count)] if turn == 1 else text


def main():
    source, mount_point, mode, *arguments = sys.argv[1:]
    encoded = [argument.encode() for argument in arguments]
    change = {'rename': renamed, 'drop': dropped, 'cut': cut}[mode](*encoded)
    FUSE(AlternatingFile(source, change), mount_point, foreground=True, nothreads=False,
         direct_io=True)


if __name__ == '__main__':
    main()
