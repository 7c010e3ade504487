#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
'''zelk.ini as the real program reads and writes it, closed through the
window manager as a user would close it.

    with-fake-logind -- test_settings.py CASE
'''

import os
import signal

from zelk_e2e import Session, check, run_cases, source_path

# A tmpfs gives room in pages of this size.
PAGE = 4096


def hand_edited_file_kept():
    '''A file with comments, other sections, odd values and a missing key:
    closing writes only what the file lacks (the missing key after the last
    key of its section, the missing [Activity] section at the end), since
    zelk changed nothing, and every other line stays as it was, odd values
    included. The window is restored where the file says and so its
    position needs no saving.'''
    with open(source_path('tests', 'fixtures', 'e2e', 'hand-edited.ini'), encoding='utf-8') as ini:
        hand_edited = ini.read()
    with open(source_path('tests', 'fixtures', 'e2e', 'hand-edited.expected.ini'), 'rb') as ini:
        expected = ini.read()
    with Session(ini=hand_edited) as session:
        session.start()
        session.close_through_window_manager(session.main_window)
        check(session.wait_for_end(10) == 0, 'zelk did not end cleanly')
        saved = session.read_ini()
        check(saved == expected, f'zelk.ini as saved:\n{saved!r}\nexpected:\n{expected!r}')


def missing_file_created():
    '''Without zelk.ini the window opens in the middle of the screen, and
    closing it creates the file with both sections and the defaults.'''
    with Session() as session:
        window = session.start()
        left, top = session.client_origin(window)
        # 136 x 85 pixels in the middle of 1024 x 768, give or take the frame.
        check(abs(left + 68 - 512) <= 10 and abs(top + 42 - 384) <= 20,
              f'window not centred: client area at {left}, {top}')
        session.close_through_window_manager(window)
        check(session.wait_for_end(10) == 0, 'zelk did not end cleanly')
        lines = session.read_ini().decode().splitlines()
        for line in ('[MainWindow]', '[Option]', 'IntervalSec= 3', 'StartExitSec= 10',
                     'StartExitRate= 15', 'CountDownSec= 10', 'HowToExit= 1', 'ForceExit=1'):
            check(line in lines, f'{line!r} missing from {lines}')
        check(any(line.startswith('PosLeft= ') for line in lines) and
              any(line.startswith('PosTop= ') for line in lines), f'no position in {lines}')


def full_disk_keeps_every_byte():
    '''zelk.ini writable in a folder that is not, on a disk with no room
    left: the save, which can only write the file in place, fails and says
    so, and the file keeps every byte. The file fills its last page nearly
    to the end, so that the keys the save adds need another one.'''
    head = '[Option]\nIntervalSec=2\nCountDownSec=30\nHowToExit=3\n'
    padding = PAGE - 10 - len(head) - len('; \n')
    original = (head + '; ' + 'x' * padding + '\n').encode()
    with Session(ini=original.decode(), full_disk=True) as session:
        session.start()
        os.kill(session.zelk.pid, signal.SIGTERM)
        check(session.wait_for_end(5) == 0, 'zelk did not end cleanly')
        output = session.output()
        check('could not save' in output and 'No space left on device' in output,
              f'the failed save is not on stderr: {output}')
        check(session.read_ini() == original, f'zelk.ini changed: {session.read_ini()[-200:]!r}')


if __name__ == '__main__':
    run_cases({
        'hand_edited_file_kept': hand_edited_file_kept,
        'missing_file_created': missing_file_created,
        'full_disk_keeps_every_byte': full_disk_keeps_every_byte,
    })
