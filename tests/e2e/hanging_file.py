#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
'''A FUSE file system of one file, "stat", that serves the content of a
source file, except while a flag file exists: then every read of it waits,
as a /proc file served by a program that stopped answering (a hung lxcfs in
a container) does, until the flag is gone.

    hanging_file.py SOURCE FLAG MOUNT_POINT

Runs in the foreground until it is unmounted or ended. Reads bypass the page
cache, so that each one reaches this program. Needs python3-fusepy and
/dev/fuse.
'''

import errno
import os
import stat
import sys
import time

from fusepy import FUSE, FuseOSError, Operations

NAME = '/stat'


class HangingFile(Operations):
    def __init__(self, source, flag):
        self._source = source
        self._flag = flag

    def getattr(self, path, fh=None):
        if path == '/':
            return {'st_mode': stat.S_IFDIR | 0o755, 'st_nlink': 2}
        if path == NAME:
            return {'st_mode': stat.S_IFREG | 0o444, 'st_nlink': 1,
                    'st_size': os.path.getsize(self._source)}
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return ['.', '..', NAME[1:]]

    def open(self, path, flags):
        if path != NAME:
            raise FuseOSError(errno.ENOENT)
        return 0

    def read(self, path, size, offset, fh):
        while os.path.exists(self._flag):
            time.sleep(0.05)
        with open(self._source, 'rb') as source:
            source.seek(offset)
            return source.read(size)


def main():
    source, flag, mount_point = sys.argv[1:4]
    FUSE(HangingFile(source, flag), mount_point, foreground=True, nothreads=False,
         direct_io=True)


if __name__ == '__main__':
    main()
