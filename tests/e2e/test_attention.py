#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
'''The countdown nobody can miss, with the real program under openbox.

    with-fake-logind -- test_attention.py CASE

Another application (xterm, with cat writing what is typed into a file) has
the keyboard when the monitor opens the countdown: the countdown must come on
top of it and stay there, on every workspace and marked urgent, while the
keys typed go on reaching that application. Once the person switches to the
countdown, Enter presses Cancel. Opened from the run-now menu, the countdown
takes the keyboard at once. The desktop notification (a fake service on the
private session bus) cancels the countdown from its action.
'''

import os
import subprocess
import threading

import dbus

from zelk_e2e import (FORCED, UNFORCED, Session, check, require_fake_session_bus, run_cases,
                      stays_false, wait_for)
from test_countdown import (ARMED_CAPTION, FRAME_INSIDE, IDLE_CAPTION, arm, countdown_open,
                            dismiss_notice, notice, reserve_caption, settings, wait_for_countdown)

ALL_DESKTOPS = 0xFFFFFFFF
URGENCY_HINT = 'The urgency hint bit is set'


def x_output(session, *command):
    return session._run(list(command))  # pylint: disable=protected-access


def active_window(session):
    found = x_output(session, 'xdotool', 'getactivewindow').strip()
    return int(found) if found.isdigit() else None


def stacking(session):
    '''The managed windows, bottom to top.'''
    line = x_output(session, 'xprop', '-root', '_NET_CLIENT_LIST_STACKING')
    return [int(word.strip(','), 16) for word in line.split() if word.startswith('0x')]


def window_states(session, window):
    line = x_output(session, 'xprop', '-id', str(window), '_NET_WM_STATE')
    return {word.strip(',') for word in line.split() if word.startswith('_NET_WM_STATE_')}


def desktop_of(session, window):
    line = x_output(session, 'xprop', '-id', str(window), '_NET_WM_DESKTOP')
    return int(line.split('=')[1]) if '=' in line else None


def start_other_application(session, typed_path):
    '''An xterm over most of the screen that writes the lines typed into it
    to typed_path; it has the keyboard once it shows.'''
    session._spawn(  # pylint: disable=protected-access
        ['xterm', '-geometry', '160x55+0+0', '-title', 'other', '-e', 'sh', '-c',
         f'stty -echo; exec cat > {typed_path}'],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = session.window('other')
    session.activate(window)
    return window


def typed(path):
    try:
        with open(path, encoding='utf-8') as text:
            return text.read()
    except FileNotFoundError:
        return ''


def countdown_on_top(session, countdown, other):
    check(stacking(session)[-1] == countdown,
          f'the countdown {countdown} is not the topmost window: {stacking(session)}')
    check('_NET_WM_STATE_ABOVE' in window_states(session, countdown),
          f'the countdown is not kept above: {window_states(session, countdown)}')
    check(active_window(session) == other,
          f'the keyboard went from the other application to {active_window(session)}')


def monitor_countdown_on_top():
    '''The monitor opens the countdown while the person types elsewhere.
    Input is not watched here ([Activity] UserInput=0): the keys typed
    would withdraw the countdown, and this is about where they go.'''
    with Session(ini=settings(1, 0, count_down_sec=60, start_exit_sec=6) +
                 'UserInput=0\n') as session:
        session.start()
        arm(session)
        typed_path = os.path.join(session.root, 'typed.txt')
        other = start_other_application(session, typed_path)
        countdown = wait_for_countdown(session, 'Windowsを終了', timeout=15)
        wait_for(lambda: stacking(session)[-1] == countdown, 5, 'the countdown to come on top')
        countdown_on_top(session, countdown, other)
        check(desktop_of(session, countdown) == ALL_DESKTOPS,
              f'the countdown is on desktop {desktop_of(session, countdown)}, not on all')
        check(URGENCY_HINT in x_output(session, 'xprop', '-id', str(countdown), 'WM_HINTS'),
              'the countdown is not marked urgent')

        # Back into the other application: the countdown stays on top, and
        # Space and Enter go to the application, not to Cancel.
        session.click(other, 1500, 1500)
        countdown_on_top(session, countdown, other)
        session.keys('h', 'i', 'space', 'Return')
        wait_for(lambda: typed(typed_path) == 'hi \n', 5, 'the keys to reach the application')
        check(stays_false(lambda: not countdown_open(session), 1.5), 'the countdown closed')
        check(session.windows('Zelk') == [session.main_window], 'a notice opened')
        countdown_on_top(session, countdown, other)

        # Switching to the countdown gives Cancel the keyboard.
        session.activate(countdown)
        session.keys('Return')
        texts = notice(session, 'Zelk', with_icon=True)
        check(texts == ['中止しました'], f'the cancel notice: {texts}')
        dismiss_notice(session, 'Zelk')
        wait_for(lambda: not countdown_open(session), 5, 'the countdown to close')
        check(reserve_caption(session) == IDLE_CAPTION, 'the reservation is still armed')
        check(session.logind.exit_calls() == [], 'an exit request after the cancel')


def minimized_main_window():
    '''A minimized main window comes back with the countdown, and neither
    takes the keyboard.'''
    with Session(ini=settings(1, 0, count_down_sec=60, start_exit_sec=6)) as session:
        session.start()
        arm(session)
        other = start_other_application(session, os.path.join(session.root, 'typed.txt'))
        x_output(session, 'xdotool', 'windowminimize', '--sync', str(session.main_window))
        session.activate(other)
        countdown = wait_for_countdown(session, 'Windowsを終了', timeout=15)
        wait_for(lambda: '_NET_WM_STATE_HIDDEN' not in window_states(session,
                                                                     session.main_window),
                 5, 'the main window to be restored')
        wait_for(lambda: stacking(session)[-1] == countdown, 5, 'the countdown to come on top')
        check(stays_false(lambda: active_window(session) != other, 1.5),
              f'the keyboard went from the other application to {active_window(session)}')
        session.activate(countdown)
        session.keys('Return')
        check(notice(session, 'Zelk', with_icon=True) == ['中止しました'], 'no cancel notice')


def run_now_takes_the_keyboard():
    '''Opened from the menu by the person, the countdown takes the keyboard:
    Space presses Cancel at once.'''
    with Session(ini=settings(1, 0, count_down_sec=60)) as session:
        session.start()
        session.click(session.main_window, *FRAME_INSIDE, button=3)
        session.keys('Down', 'Down', 'Down', 'Right', 'Return')
        countdown = wait_for_countdown(session, 'Windowsを終了')
        wait_for(lambda: active_window(session) == countdown, 5, 'the countdown to be active')
        check('_NET_WM_STATE_ABOVE' in window_states(session, countdown),
              'the countdown is not kept above')
        session.keys('space')
        texts = notice(session, 'Zelk', with_icon=True)
        check(texts == ['中止しました'], f'the cancel notice: {texts}')
        dismiss_notice(session, 'Zelk')
        wait_for(lambda: not countdown_open(session), 5, 'the countdown to close')
        check(session.logind.exit_calls() == [], 'an exit request after the cancel')


class Typist:
    '''Someone moving the mouse and typing, every 0.3 s.'''

    def __init__(self, session):
        self._session = session
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._work, daemon=True)

    def _work(self):
        x = 400
        while not self._stop.wait(0.3):
            x = 800 - x
            for command in (['mousemove', str(x), '600'], ['type', 'a']):
                subprocess.run(['xdotool', *command], env=self._session.env, check=False,
                               capture_output=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *_exc):
        self._stop.set()
        self._thread.join()


def input_withdraws_the_monitor_countdown():
    '''Someone at the machine withdraws the monitor's countdown: it closes
    without a notice, the log says why, and the reservation is armed again;
    once the person stops, the countdown comes again and the request goes.'''
    with Session(ini=settings(1, 1, count_down_sec=8, start_exit_sec=2)) as session:
        session.start()
        arm(session)
        start_other_application(session, os.path.join(session.root, 'typed.txt'))
        wait_for_countdown(session, 'Windowsを終了', timeout=15)
        with Typist(session):
            wait_for(lambda: not countdown_open(session), 5, 'the countdown to be withdrawn')
            check('countdown withdrawn: keyboard or mouse input' in session.output(),
                  f'the log does not say why: {session.output()}')
            check(session.windows('Zelk') == [session.main_window], 'a notice opened')
            check(reserve_caption(session) == ARMED_CAPTION, 'the reservation is not armed')
            check(stays_false(lambda: countdown_open(session), 4),
                  'the countdown came back while the person worked')
            check(session.logind.exit_calls() == [],
                  f'an exit request while the person worked: {session.logind.calls()}')
        session.window('カウントダウン', timeout=15)
        check(session.wait_for_end(20) == 0, 'zelk did not end cleanly')
        check(session.logind.exit_calls() == [('PowerOffWithFlags', [FORCED])],
              f'not one forced shutdown: {session.logind.calls()}')


def run_now_is_not_withdrawn():
    '''The run-now countdown is the person's own request: input does not
    withdraw it.'''
    with Session(ini=settings(1, 0, count_down_sec=3)) as session:
        session.start()
        session.click(session.main_window, *FRAME_INSIDE, button=3)
        session.keys('Down', 'Down', 'Down', 'Right', 'Return')
        wait_for_countdown(session, 'Windowsを終了')
        with Typist(session):
            check(session.wait_for_end(15) == 0, 'zelk did not end cleanly')
        check(session.logind.exit_calls() == [('PowerOffWithFlags', [UNFORCED])],
              f'not one shutdown: {session.logind.calls()}')
        check('withdrawn' not in session.output(), f'withdrawn: {session.output()}')


class FakeNotifications:
    '''python-dbusmock's notification service on the private session bus.'''

    NAME = 'org.freedesktop.Notifications'
    PATH = '/org/freedesktop/Notifications'

    def __init__(self, session):
        self.bus = dbus.bus.BusConnection(require_fake_session_bus())
        session._spawn(  # pylint: disable=protected-access
            ['/usr/bin/python3', '-m', 'dbusmock', '--session', '--template',
             'notification_daemon', '--parameters', '{"capabilities": "actions body"}'],
            stdout=subprocess.DEVNULL)
        wait_for(lambda: self.bus.name_has_owner(self.NAME), 10, 'the notification service')
        self.mock = self.bus.get_object(self.NAME, self.PATH)

    def calls(self, method):
        return [list(arguments) for _time, name, arguments
                in self.mock.GetCalls(dbus_interface='org.freedesktop.DBus.Mock')
                if name == method]

    def invoke_action(self, notice_id, key):
        self.mock.EmitSignal(self.NAME, 'ActionInvoked', 'us', [dbus.UInt32(notice_id), key],
                             dbus_interface='org.freedesktop.DBus.Mock')

    def close(self):
        self.bus.close()


def cancel_from_the_notification():
    '''The notification counts down with the window, its action cancels the
    countdown as its button does, and the notification goes when the
    countdown does.'''
    with Session(ini=settings(1, 0, count_down_sec=60, start_exit_sec=2)) as session:
        notifications = FakeNotifications(session)
        try:
            session.start()
            arm(session)
            wait_for_countdown(session, 'Windowsを終了', timeout=15)
            shown = wait_for(lambda: notifications.calls('Notify'), 5, 'the notification')
            app_name, _replaces, _icon, title, text, actions, hints, _expiry = shown[0]
            check((app_name, title, text) == ('Zelk', 'Zelk', 'あと60秒でWindowsを終了します'),
                  f'the notification: {shown[0]}')
            check(list(actions) == ['cancel', '中止'], f'its actions: {actions}')
            check(int(hints['urgency']) == 2, f'its hints: {hints}')
            # A second later the same notice counts on.
            shown = wait_for(lambda: notifications.calls('Notify')[1:], 5, 'the next text')
            check((int(shown[0][1]), str(shown[0][4])) == (1, 'あと59秒でWindowsを終了します'),
                  f'the notice did not count on in place: {shown[0]}')
            notifications.invoke_action(1, 'cancel')
            texts = notice(session, 'Zelk', with_icon=True)
            check(texts == ['中止しました'], f'the cancel notice: {texts}')
            dismiss_notice(session, 'Zelk')
            wait_for(lambda: not countdown_open(session), 5, 'the countdown to close')
            check(reserve_caption(session) == IDLE_CAPTION, 'the reservation is still armed')
            closed = notifications.calls('CloseNotification')
            check([int(arguments[0]) for arguments in closed] == [1],
                  f'the notification was not closed: {closed}')
            check(session.logind.exit_calls() == [], 'an exit request after the cancel')
        finally:
            notifications.close()


CASES = {
    'minimized_main_window': minimized_main_window,
    'cancel_from_the_notification': cancel_from_the_notification,
    'monitor_countdown_on_top': monitor_countdown_on_top,
    'run_now_takes_the_keyboard': run_now_takes_the_keyboard,
    'input_withdraws_the_monitor_countdown': input_withdraws_the_monitor_countdown,
    'run_now_is_not_withdrawn': run_now_is_not_withdrawn,
}

if __name__ == '__main__':
    run_cases(CASES)
