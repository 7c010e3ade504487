#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
'''The setup and version dialogs are fixed dialogs: they offer no minimise or
maximise, a minimise that the window manager makes all the same is undone,
and Alt+F4 does what Esc does on each.

    with-fake-logind -- test_dialogs.py CASE
'''

from zelk_e2e import Session, check, run_cases, stays_false, wait_for

FRAME_INSIDE = (300, 450)
SETUP_BUTTON = (1320, 840, 615, 375)
ABOUT_OK_BUTTON = (2040, 1200, 1455, 315)
# _MOTIF_WM_HINTS functions.
MWM_FUNC_MINIMIZE = 8
MWM_FUNC_MAXIMIZE = 16


def fixed(session, window):
    '''The window asks for no minimise or maximise, and comes back at once
    when the window manager minimises it all the same (openbox offers it to
    every dialog).'''
    functions = session.motif_functions(window)
    check(functions is not None and not functions & (MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE),
          f'the window offers minimise or maximise: functions {functions}')
    session.minimize(window)
    # Given time to go, it must be back.
    check(not stays_false(lambda: session.shows(window), 3), 'the minimised dialog stays away')
    check(stays_false(lambda: not session.shows(window), 2), 'the dialog went away again')


def version_dialog():
    '''Minimised, it comes back; Alt+F4, like Esc, leaves it open; OK closes it.'''
    with Session() as session:
        main = session.start()
        session.click(main, *FRAME_INSIDE, button=3)
        session.keys('Down', 'Down', 'Return')
        title = 'Zelkのﾊﾞｰｼﾞｮﾝ情報'
        about = session.window(title)
        fixed(session, about)
        session.activate(about)
        wait_for(lambda: session._has_keyboard(about), 10, 'the dialog to get the keyboard')
        session.keys('alt+F4')
        check(stays_false(lambda: not session.shows(about), 2), 'Alt+F4 closed the version dialog')
        session.click_control(about, *ABOUT_OK_BUTTON)
        wait_for(lambda: not session.windows(title), 5, 'the version dialog to close')
        check(session.running(), 'zelk ended')


def setup_dialog():
    '''Minimised, it comes back; Alt+F4 closes it as Cancel does.'''
    with Session(ini='[Option]\nCountDownSec=30\n') as session:
        main = session.start()
        session.click_control(main, *SETUP_BUTTON)
        setup = session.window('設定')
        fixed(session, setup)
        session.close_through_window_manager(setup)
        check(not session.windows('設定'), 'the setup dialog is still open')
        check(session.read_ini() == b'[Option]\nCountDownSec=30\n', 'the close saved something')
        check(session.running(), 'zelk ended')


if __name__ == '__main__':
    run_cases({
        'version_dialog': version_dialog,
        'setup_dialog': setup_dialog,
    })
