#!/usr/bin/python3
'''The way from the reserve button or the run-now menu to the exit request,
with the real program on a virtual display against the fake logind.

    with-fake-logind -- test_countdown.py CASE

Zelk sees an idle machine (the harness's stand-ins for /proc), and the
monitor does not ask logind or the session bus about locks and sessions
([Activity] Inhibitors=0, RemoteLogins=0), so that every call logind or a
session manager hears is the exit's own. The readings are taken while
Zelk's thread goes on, so the window answers the accessibility bus, through
which the texts are read, at any interval.
'''

import os
import signal
import socket
import tempfile
import threading
import time

from zelk_e2e import (FORCED, UNFORCED, FakeSessionManager, Session, check,
                      gnome_session_manager, run_cases, stays_false, wait_for)

# Places and sizes in twips, from the layout of the windows.
RESERVE_BUTTON = (120, 840, 1095, 375)
CANCEL_BUTTON = (5640, 180, 1215, 435)
FRAME_INSIDE = (300, 450)

IDLE_CAPTION = '予約開始待'
ARMED_CAPTION = '終了予約中'


def settings(how_to_exit, force_exit, count_down_sec, start_exit_sec=1):
    # Not in the form Zelk writes ("IntervalSec=2" where Zelk writes
    # "IntervalSec= 2"), so that any save would show in the file.
    return ('; written by the end-to-end test\n'
            '[Option]\n'
            'IntervalSec=2\n'
            f'StartExitSec={start_exit_sec}\n'
            'StartExitRate=100\n'
            f'CountDownSec={count_down_sec}\n'
            f'HowToExit={how_to_exit}\n'
            f'ForceExit={force_exit}\n'
            '[Activity]\n'
            'Inhibitors=0\n'
            'RemoteLogins=0\n')


def arm(session):
    session.click_control(session.main_window, *RESERVE_BUTTON)


def reserve_caption(session):
    return session.accessible_window('Zelk', role='filler').texts('push button')[0]


def wait_for_countdown(session, action_text, timeout=10):
    '''Waits for the countdown dialog and checks its sentence.'''
    window = session.window('カウントダウン', timeout)
    labels = session.accessible_window('カウントダウン').texts('label')
    check(len(labels) == 5, f'countdown labels: {labels}')
    check([labels[0], labels[2], labels[3], labels[4]] == ['あと', '秒で', action_text, 'します'],
          f'countdown sentence: {labels}')
    return window


def notice(session, title, with_icon, timeout=10):
    '''The texts of the open message box with this title; checks that it
    shows an icon, or none.'''
    box = session.accessible_window(title, role='alert message', timeout=timeout)
    # The icon shows as a picture; a box without one keeps an empty label.
    has_icon = any(node.role == 'graphic' for node in box.descendants())
    check(has_icon == with_icon, f'the notice {title!r} has {"an" if has_icon else "no"} icon')
    return [text for text in box.texts('label') if text]


def dismiss_notice(session, title):
    window = session.window(title, other_than=[session.main_window])
    session.activate(window)
    session.keys('Return')
    wait_for(lambda: window not in session.windows(title), 5, f'the notice {title!r} to close')


def countdown_open(session):
    return bool(session.windows('カウントダウン'))


def ends_with_request(how_to_exit, force_exit, expected_calls):
    '''Armed, the countdown runs out: the request reaches logind, the
    program ends at once and zelk.ini stays as it was.'''
    def case():
        action = {1: 'Windowsを終了', 2: '再起動'}[how_to_exit]
        with Session(ini=settings(how_to_exit, force_exit, count_down_sec=2)) as session:
            before = session.read_ini()
            session.start()
            arm(session)
            # Timed from the window's first sight: reading its texts can take
            # a second on a loaded machine.
            session.window('カウントダウン')
            shown_at = time.monotonic()
            wait_for_countdown(session, action)
            check(session.wait_for_end(10) == 0, 'zelk did not end cleanly')
            # Two ticks of one second each; the dialog was seen after it opened.
            check(time.monotonic() - shown_at >= 1.0, 'the exit came before the count ran out')
            check(session.logind.calls() == expected_calls,
                  f'calls to logind: {session.logind.calls()}')
            check(session.read_ini() == before, 'zelk.ini changed on the way out')
    return case


def cancel():
    '''Cancel: the notice, then the program goes on disarmed and still
    saves when it is closed.'''
    # Two low samples are needed, so the armed caption stays for a while.
    with Session(ini=settings(1, 1, count_down_sec=30, start_exit_sec=3)) as session:
        session.start()
        arm(session)
        check(reserve_caption(session) == ARMED_CAPTION, 'the button does not show the arming')
        countdown = wait_for_countdown(session, 'Windowsを終了')
        session.click_control(countdown, *CANCEL_BUTTON)
        texts = notice(session, 'Zelk', with_icon=True)
        check(texts == ['中止しました'], f'the cancel notice: {texts}')
        dismiss_notice(session, 'Zelk')
        wait_for(lambda: not countdown_open(session), 5, 'the countdown to close')
        check(reserve_caption(session) == IDLE_CAPTION, 'the reservation is still armed')
        # Three ticks of the monitor, enough for a reservation still armed to
        # open the countdown again.
        check(stays_false(lambda: countdown_open(session), 5), 'the countdown came back')
        check(session.running(), 'zelk ended after the cancel')
        check(session.logind.exit_calls() == [], 'an exit request after the cancel')
        session.close_through_window_manager(session.main_window)
        check(session.wait_for_end(10) == 0, 'zelk did not end cleanly')
        saved = session.read_ini().decode()
        for line in ('IntervalSec= 2', 'StartExitSec= 3', 'CountDownSec= 30', 'HowToExit= 1',
                     'ForceExit=1'):
            check(line in saved.splitlines(), f'{line!r} not saved: {saved!r}')


def pretend():
    '''HowToExit 3: the test notice instead of an exit; logind hears nothing.'''
    with Session(ini=settings(3, 1, count_down_sec=1)) as session:
        session.start()
        arm(session)
        wait_for_countdown(session, '終了するふり')
        texts = notice(session, '終了テスト', with_icon=False)
        check(texts == ['終了します。'], f'the test notice: {texts}')
        dismiss_notice(session, '終了テスト')
        wait_for(lambda: not countdown_open(session), 5, 'the countdown to close')
        check(session.running(), 'zelk ended after the test notice')
        check(reserve_caption(session) == IDLE_CAPTION, 'the reservation is still armed')
        check(session.logind.calls() == [], f'calls to logind: {session.logind.calls()}')


def run_now():
    '''Run now > Windows終了 from the popup menu: an unforced shutdown,
    although the settings ask for force and for a restart.'''
    with Session(ini=settings(2, 1, count_down_sec=1)) as session:
        before = session.read_ini()
        session.start()
        session.click(session.main_window, *FRAME_INSIDE, button=3)
        # 設定..., バージョン情報..., (separator), 今すぐに実行 > Windows終了
        session.keys('Down', 'Down', 'Down', 'Right', 'Return')
        wait_for_countdown(session, 'Windowsを終了')
        check(session.wait_for_end(10) == 0, 'zelk did not end cleanly')
        check(session.logind.calls() == [('ListInhibitors', []), ('PowerOffWithFlags', [UNFORCED])],
              f'calls to logind: {session.logind.calls()}')
        check(session.read_ini() == before, 'zelk.ini changed on the way out')


def refused(how_to_exit, force_exit, steer_logind, expected_calls, reason_part):
    '''A refused request: the warning, and the program goes on.'''
    def case():
        with Session(ini=settings(how_to_exit, force_exit, count_down_sec=1)) as session:
            steer_logind(session.logind)
            session.logind.clear_calls()
            session.start()
            arm(session)
            texts = notice(session, 'Zelk', with_icon=True)
            check(len(texts) == 1 and texts[0].startswith('終了できませんでした\n'),
                  f'the refusal notice: {texts}')
            check(reason_part in texts[0], f'the reason is missing: {texts}')
            check('終了できませんでした' in session.output(), 'the refusal is not on stderr')
            dismiss_notice(session, 'Zelk')
            wait_for(lambda: not countdown_open(session), 5, 'the countdown to close')
            check(session.running(), 'zelk ended although the system stays up')
            check(reserve_caption(session) == IDLE_CAPTION, 'the reservation is still armed')
            check(session.logind.calls() == expected_calls,
                  f'calls to logind: {session.logind.calls()}')
    return case


def hold_lock(logind):
    logind.take_block_lock('e2e-blocker', 'burning a disc')


def deny_reboot(logind):
    # What polkit answers when nobody is at the machine to type a password.
    logind.fail('RebootWithFlags', 't',
                'org.freedesktop.DBus.Error.InteractiveAuthorizationRequired',
                'Interactive authentication required.')


NO_ANSWER_HEADING = '終了の要求に応答がありませんでした'
# What "answers at once" means here. A window that waited on its request would
# not answer for the whole timeout (seconds); a loaded test machine can delay
# an answer by a hundred milliseconds or so. bench/input_latency measures the
# real figure.
ANSWER_LIMIT_S = 1.0


def run_now_shutdown(session):
    '''Run now > Windows終了: an unforced shutdown with a one-second count.'''
    session.click(session.main_window, *FRAME_INSIDE, button=3)
    session.keys('Down', 'Down', 'Down', 'Right', 'Return')
    wait_for_countdown(session, 'Windowsを終了')


def check_answers_while_pending(session, seconds):
    '''Zelk answers at once, again and again, while its request is pending.'''
    times = []
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        times.append(session.answer_time())
        time.sleep(0.05)
    check(max(times) < ANSWER_LIMIT_S, f'zelk answered after {max(times):.3f} s: {times}')
    check(countdown_open(session), 'the countdown closed while the request was pending')


def ends_saved_within_a_second(session):
    '''SIGTERM: zelk closes and saves within one second.'''
    os.kill(session.zelk.pid, signal.SIGTERM)
    check(session.wait_for_end(1.0) == 0, 'zelk did not end cleanly')
    saved = session.read_ini().decode()
    check('IntervalSec= 2' in saved.splitlines(), f'the settings were not saved: {saved!r}')


class SilentSocket:
    '''A unix socket that takes every connection and never says a word.'''

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix='zelk-silent-')
        self.path = os.path.join(self.folder, 'bus')
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(self.path)
        self.server.listen(16)
        self.clients = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                self.clients.append(self.server.accept()[0])
            except OSError:
                return

    def address(self):
        return 'unix:path=' + self.path

    def close(self):
        self.server.close()
        for client in self.clients:
            client.close()
        os.unlink(self.path)
        os.rmdir(self.folder)


def silent_system_bus():
    '''A system bus that takes the connection and never answers: the window
    answers at once meanwhile, SIGTERM closes zelk and saves within one
    second.'''
    silent = SilentSocket()
    try:
        with Session(ini=settings(1, 0, count_down_sec=1),
                     system_bus=silent.address()) as session:
            session.start()
            run_now_shutdown(session)
            time.sleep(1.2)  # the count has run out: the request is on its way
            check_answers_while_pending(session, 2)
            ends_saved_within_a_second(session)
    finally:
        silent.close()


def silent_system_bus_reported():
    '''The same bus, waited out: the timeout is reported, and zelk goes on.'''
    silent = SilentSocket()
    try:
        with Session(ini=settings(1, 0, count_down_sec=1),
                     system_bus=silent.address()) as session:
            session.start()
            run_now_shutdown(session)
            texts = notice(session, 'Zelk', with_icon=True)
            check(len(texts) == 1 and texts[0].startswith(NO_ANSWER_HEADING + '\nthe system bus: '),
                  f'the notice: {texts}')
            check(silent.address() in texts[0], f'the bus is not named: {texts}')
            dismiss_notice(session, 'Zelk')
            check(session.running(), 'zelk ended although nothing happened')
            check('no answer from the system bus' in session.output(),
                  'the timeout is not on stderr')
    finally:
        silent.close()


def logind_never_answers():
    '''Logind sits on the request: the window answers at once meanwhile, and
    after the call's deadline the timeout is reported with the note that
    the system may still carry the request out.'''
    with Session(ini=settings(1, 0, count_down_sec=1)) as session:
        session.logind.hang('ListInhibitors', '', 13)
        session.start()
        run_now_shutdown(session)
        time.sleep(1.2)
        check_answers_while_pending(session, 3)
        texts = notice(session, 'Zelk', with_icon=True, timeout=15)
        check(len(texts) == 1 and texts[0].startswith(NO_ANSWER_HEADING + '\nsystemd-logind: '),
              f'the notice: {texts}')
        check(texts[0].endswith('the system may still carry out the request'),
              f'the note is missing: {texts}')
        dismiss_notice(session, 'Zelk')
        check(session.running(), 'zelk ended although logind did not answer')
        wait_for(lambda: session.logind.calls() == [('ListInhibitors', [])], 10,
                 'the fake logind to be free again')


def session_manager_accepts():
    '''Unforced, with a GNOME-compatible session manager: it is asked, not
    logind, and zelk waits to be closed by the ending session, which saves.'''
    with Session(ini=settings(1, 0, count_down_sec=1)) as session:
        manager = gnome_session_manager(session)
        session.start()
        arm(session)
        wait_for(lambda: manager.calls() == [('Shutdown', [])], 15, 'the call to Shutdown')
        check(stays_false(lambda: not session.running(), 2), 'zelk ended by itself')
        check(session.logind.calls() == [], f'calls to logind: {session.logind.calls()}')
        check('accepted by the GNOME session manager' in session.output(),
              'the acceptance is not on stderr')
        ends_saved_within_a_second(session)


def refused_by_session_manager():
    '''A session manager that says no: the warning, and zelk goes on,
    disarmed.'''
    with Session(ini=settings(2, 0, count_down_sec=1)) as session:
        refusal = ("raise dbus.exceptions.DBusException('an application objected', "
                   "name='org.gnome.SessionManager.Inhibited')")
        manager = FakeSessionManager(session, 'org.gnome.SessionManager',
                                     '/org/gnome/SessionManager', 'org.gnome.SessionManager',
                                     [('Reboot', '', refusal)])
        session.start()
        arm(session)
        texts = notice(session, 'Zelk', with_icon=True)
        check(len(texts) == 1 and texts[0].startswith(
            '終了できませんでした\nthe GNOME session manager: '), f'the notice: {texts}')
        check('an application objected' in texts[0], f'the reason is missing: {texts}')
        dismiss_notice(session, 'Zelk')
        wait_for(lambda: not countdown_open(session), 5, 'the countdown to close')
        check(session.running(), 'zelk ended although the session goes on')
        check(reserve_caption(session) == IDLE_CAPTION, 'the reservation is still armed')
        check(manager.calls() == [('Reboot', [])], f'calls: {manager.calls()}')
        check(session.logind.calls() == [], f'calls to logind: {session.logind.calls()}')


CASES = {
    'armed_shutdown_forced': ends_with_request(1, 1, [('PowerOffWithFlags', [FORCED])]),
    'armed_reboot_unforced': ends_with_request(
        2, 0, [('ListInhibitors', []), ('RebootWithFlags', [UNFORCED])]),
    'cancel': cancel,
    'pretend': pretend,
    'run_now': run_now,
    'refused_by_lock': refused(1, 0, hold_lock, [('ListInhibitors', [])], 'e2e-blocker'),
    'refused_by_logind': refused(2, 1, deny_reboot, [('RebootWithFlags', [FORCED])],
                                 'InteractiveAuthorizationRequired'),
    'silent_system_bus': silent_system_bus,
    'silent_system_bus_reported': silent_system_bus_reported,
    'logind_never_answers': logind_never_answers,
    'session_manager_accepts': session_manager_accepts,
    'refused_by_session_manager': refused_by_session_manager,
}

if __name__ == '__main__':
    run_cases(CASES)
