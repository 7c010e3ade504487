#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
'''Zelk in a session run by an X session manager (XSMP): xsm starts it with
SESSION_MANAGER set, as a desktop's session manager would.

    with-fake-logind -- test_session_manager.py CASE
'''

import os
import signal

from zelk_e2e import Session, check, run_cases, stays_false, wait_for


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


def press_bottom_left_button(session, window):
    '''Presses the lowest, then leftmost, button of an Athena window: xsm's
    "Checkpoint" in its main window and in the dialog that follows. The
    window comes to the front first: Zelk's may cover it.'''
    session.activate(window)
    x, y, width, height = max(session.buttons(window), key=lambda b: (b[1], -b[0]))
    session.click_at(x + width // 2, y + height // 2)


def checkpoint():
    '''A checkpoint asks every client to save its state and ends nothing:
    Zelk saves its settings and runs on.'''
    with Session(ini='[Option]\nCountDownSec=30\n') as session:
        with open(os.path.join(session.env['HOME'], '.xsmstartup'), 'w', encoding='utf-8') as startup:
            startup.write(os.path.join(session.app_folder, 'zelk') + '\n')
        session.start_process(['xsm'])
        manager = session.window('xsm: Default', timeout=20)
        window = session.window('Zelk', timeout=20)
        pid = session.window_pid(window)
        check(pid and alive(pid), 'no process for the window')

        press_bottom_left_button(session, manager)
        dialog = session.window('Checkpoint')
        # A session that has no name yet is given one first.
        top_row = [b for b in session.buttons(dialog)
                   if b[1] == min(other[1] for other in session.buttons(dialog))]
        x, y, width, height = max(top_row)
        session.click_at(x + width // 2, y + height // 2)
        session.keys('e', '2', 'e')
        press_bottom_left_button(session, dialog)
        wait_for(lambda: session.windows('xsm: e2e'), 10, 'the checkpoint to be done')
        wait_for(lambda: b'PosLeft= ' in session.read_ini(), 5, 'the save at the checkpoint')
        check(stays_false(lambda: not alive(pid) or not session.shows(window), 3),
              'zelk ended at the checkpoint')
        check(b'CountDownSec=30' in session.read_ini(), 'the unchanged setting was rewritten')

        os.kill(pid, signal.SIGTERM)
        wait_for(lambda: not alive(pid), 10, 'zelk to end')


if __name__ == '__main__':
    run_cases({'checkpoint': checkpoint})
