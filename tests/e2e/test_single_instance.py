#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
'''A second start of Zelk in the same desktop session hands over to the
running one: it opens no window, ends with status 0, and the first Zelk's
window comes back to the front.

    with-fake-logind -- test_single_instance.py CASE
'''

import os
import signal
import subprocess

from zelk_e2e import (Session, TestFailure, check, require_fake_session_bus, run_cases,
                      wait_for)

SECOND_START_TIMEOUT_S = 20
# The setup button of the main window: left, top, width, height in twips.
SETUP_BUTTON = (1320, 840, 615, 375)
# In the setup dialog: the countdown's box (in fraCountDown) and OK.
COUNTDOWN_BOX = (3600 + 2040, 1200 + 240, 615, 270)
OK_BUTTON = (3600, 2040, 1575, 315)


def xdotool(session, *arguments):
    result = subprocess.run(['xdotool', *arguments], env=session.env, capture_output=True,
                            text=True, check=False)
    check(result.returncode == 0, f'xdotool {arguments} failed: {result.stderr}')
    return result.stdout.strip()


def active_window(session):
    '''The active window's id as text; empty when no window is active.'''
    return subprocess.run(['xdotool', 'getactivewindow'], env=session.env, capture_output=True,
                          text=True, check=False).stdout.strip()


def start_again(session):
    '''Runs zelk a second time, on the same display and session bus.'''
    try:
        return subprocess.run([os.path.join(session.app_folder, 'zelk')], env=session.env,
                              cwd=session.root, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=SECOND_START_TIMEOUT_S, check=False)
    except subprocess.TimeoutExpired:
        raise TestFailure(f'the second zelk still runs after {SECOND_START_TIMEOUT_S} s') from None


def second_start_raises_the_first():
    '''The first Zelk's window, minimised, is shown and active again.'''
    with Session() as session:
        window = session.start()
        xdotool(session, 'windowminimize', '--sync', str(window))
        check(session.windows('Zelk') == [], 'the window did not go away when minimised')

        second = start_again(session)
        check(second.returncode == 0,
              f'the second zelk ended with {second.returncode}: {second.stderr}')
        wait_for(lambda: session.windows('Zelk') == [window], 10, 'the first window shown again')
        wait_for(lambda: active_window(session) == str(window), 10,
                 'the first window to become active')
        check(session.running(), 'the first zelk has ended')
        check(session.windows('Zelk') == [window], 'a second main window opened')


def second_start_raises_an_open_dialog():
    '''With the setup dialog open behind another application's window, the
    dialog comes to the front with the main window, and it is the one that
    is active: it holds the input. (Minimised, the open dialog would come
    back at once by itself: a fixed dialog does not stay minimised.)'''
    with Session() as session:
        window = session.start()
        session.click_control(window, *SETUP_BUTTON)
        dialog = session.window('設定')
        session._spawn(['xterm', '-title', 'elsewhere'], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        other = session.window('elsewhere')
        session.activate(other)
        wait_for(lambda: active_window(session) == str(other), 10,
                 'the dialog to lose the focus')

        second = start_again(session)
        check(second.returncode == 0,
              f'the second zelk ended with {second.returncode}: {second.stderr}')
        wait_for(lambda: session.windows('Zelk') == [window], 10, 'the main window shown')
        wait_for(lambda: active_window(session) == str(dialog), 10,
                 'the setup dialog to become active')
        check(session.windows('設定') == [dialog], 'the setup dialog is not shown once')


def ini_line(session, key):
    lines = [line for line in session.read_ini().decode().splitlines()
             if line.startswith(key + '=')]
    return lines[0] if lines else None


def without_session_bus():
    '''Without a session bus a second start says why and ends with status 1,
    opening no window. A Zelk of another session of the same user (a runtime
    folder of its own) runs beside the first on the same zelk.ini: a setting
    confirmed in the first survives the other's close, which writes back
    nothing it did not change.'''
    with Session(ini='[Option]\nCountDownSec=10\n', session_bus=False) as session:
        window = session.start()
        status, output = session.run_zelk()
        check(status == 1 and 'already runs' in output,
              f'the second zelk ended with {status}: {output}')
        check(session.windows('Zelk') == [window], 'a second window opened')

        runtime = os.path.join(session.root, 'runtime-of-another-session')
        os.mkdir(runtime, 0o700)
        other = session.spawn_zelk(env={'XDG_RUNTIME_DIR': runtime})
        session.window('Zelk', other_than=[window], timeout=20)

        session.click_control(window, *SETUP_BUTTON)
        setup = session.window('設定')
        session.click_control(setup, *COUNTDOWN_BOX)
        session.keys('ctrl+a', '4', '2')
        session.click_control(setup, *OK_BUTTON)
        wait_for(lambda: not session.windows('設定'), 5, 'the setup dialog to close')
        check(ini_line(session, 'CountDownSec') == 'CountDownSec= 42',
              f'not saved: {session.read_ini()!r}')

        os.kill(other.pid, signal.SIGTERM)
        check(other.wait(10) == 0, 'the other zelk did not end cleanly')
        check(ini_line(session, 'CountDownSec') == 'CountDownSec= 42',
              f'the other close wrote over the setting: {session.read_ini()!r}')


NO_SESSION_BUS = {'DBUS_SESSION_BUS_ADDRESS': 'unix:path=/nonexistent/zelk-e2e-no-session-bus'}


def check_second_refused(session, window, status, output, words):
    check(status == 1 and words in output, f'the second zelk ended with {status}: {output}')
    check(session.windows('Zelk') == [window], 'a second window opened')
    check(session.running(), 'the first zelk has ended')


def bus_then_no_bus():
    '''A Zelk of the session runs; a second start of the same user without
    a session bus cannot hand over to it, but sees its lock: it says so and
    ends with status 1, opening no window.'''
    with Session(ini='[Option]\nCountDownSec=10\n') as session:
        window = session.start()
        status, output = session.run_zelk(env=NO_SESSION_BUS)
        check_second_refused(session, window, status, output, 'already runs')


def no_bus_then_bus():
    '''A Zelk without a session bus runs; a second start with the bus finds
    no Zelk on it, takes the name, and then meets the first one's lock: it
    says that the bus cannot reach that Zelk and ends with status 1, and so
    does --arm, which would otherwise start a second Zelk, armed.'''
    with Session(ini='[Option]\nCountDownSec=10\n', session_bus=False) as session:
        window = session.start()
        bus = {'DBUS_SESSION_BUS_ADDRESS': require_fake_session_bus()}
        status, output = session.run_zelk(env=bus)
        check_second_refused(session, window, status, output, 'session bus cannot reach it')
        result = subprocess.run(session.zelk_command(['--arm']), env=dict(session.env, **bus),
                                cwd=session.root, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=SECOND_START_TIMEOUT_S, check=False)
        check_second_refused(session, window, result.returncode, result.stderr,
                             'session bus cannot reach it')
        check(session.logind.calls() == [], f'calls to logind: {session.logind.calls()}')


if __name__ == '__main__':
    run_cases({
        'second_start_raises_the_first': second_start_raises_the_first,
        'second_start_raises_an_open_dialog': second_start_raises_an_open_dialog,
        'without_session_bus': without_session_bus,
        'bus_then_no_bus': bus_then_no_bus,
        'no_bus_then_bus': no_bus_then_bus,
    })
