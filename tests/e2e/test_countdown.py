#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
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
import re
import signal
import socket
import tempfile
import threading
import time

from zelk_e2e import (FORCED, UNFORCED, MOCK, FakeSessionManager, Session, SystemLogSocket,
                      check, gnome_session_manager, run_cases, stays_false, wait_for)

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
        # What zelk did not change stays as the file had it; the position,
        # which the file lacked, is added.
        saved = session.read_ini().decode().splitlines()
        for line in ('IntervalSec=2', 'StartExitSec=3', 'CountDownSec=30', 'HowToExit=1',
                     'ForceExit=1', '[MainWindow]'):
            check(line in saved, f'{line!r} not kept: {saved!r}')
        check(any(line.startswith('PosLeft= ') for line in saved), f'no position: {saved!r}')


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


def refused(how_to_exit, force_exit, steer_logind, expected_calls, reason_part, raw_part):
    '''A refused request: the warning in words, the answer as it came on
    standard error, and the program goes on.'''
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
            check('org.freedesktop' not in texts[0], f'a raw error name: {texts}')
            output = session.output()
            check('終了できませんでした' in output and raw_part in output,
                  f'the refusal is not on stderr: {output}')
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
    '''SIGTERM: zelk closes and saves within one second (the position,
    which the file lacked, is added).'''
    os.kill(session.zelk.pid, signal.SIGTERM)
    check(session.wait_for_end(1.0) == 0, 'zelk did not end cleanly')
    saved = session.read_ini().decode()
    check(any(line.startswith('PosLeft= ') for line in saved.splitlines()),
          f'the settings were not saved: {saved!r}')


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
            check(texts == [NO_ANSWER_HEADING + '\nsystem bus から時間内に返事がありませんでした。'
                            '終了の要求は送っていません。'], f'the notice: {texts}')
            dismiss_notice(session, 'Zelk')
            check(session.running(), 'zelk ended although nothing happened')
            output = session.output()
            check('no answer from the system bus' in output and silent.address() in output,
                  f'the timeout is not on stderr: {output}')
    finally:
        silent.close()


def logind_never_answers(method, signature, sent):
    '''Logind sits on a call: the window answers at once meanwhile, and
    after the call's deadline the timeout is reported, with the note that the
    system may still carry the request out only when the request itself
    (not the look-up of the locks before it) had gone out.'''
    def case():
        with Session(ini=settings(1, 0, count_down_sec=1)) as session:
            session.logind.hang(method, signature, 13)
            session.start()
            run_now_shutdown(session)
            time.sleep(1.2)
            check_answers_while_pending(session, 3)
            texts = notice(session, 'Zelk', with_icon=True, timeout=15)
            check(len(texts) == 1 and texts[0].startswith(
                NO_ANSWER_HEADING + '\nsystemd-logind から時間内に返事がありませんでした。'),
                  f'the notice: {texts}')
            note = ('要求は届いているかもしれず' if sent else '終了の要求は送っていません')
            check(note in texts[0], f'the note is missing: {texts}')
            output = session.output()
            check(('the system may still carry out the request' in output) == sent and
                  ('nothing was sent' in output) != sent, f'the note on stderr: {output}')
            dismiss_notice(session, 'Zelk')
            check(session.running(), 'zelk ended although logind did not answer')
            calls = [('ListInhibitors', [])] + ([('PowerOffWithFlags', [UNFORCED])] if sent else [])
            wait_for(lambda: session.logind.calls() == calls, 15,
                     'the fake logind to be free again')
    return case


def session_manager_accepts():
    '''Unforced, with a GNOME-compatible session manager: it is asked, not
    logind, and zelk waits to be closed by the ending session, which saves.'''
    with Session(ini=settings(1, 0, count_down_sec=1)) as session:
        manager = gnome_session_manager(session)
        session.start()
        arm(session)
        wait_for(lambda: manager.calls() == [('Shutdown', [])], 15, 'the call to Shutdown')
        # The countdown closes, and the main window, usable, says why Zelk
        # still runs.
        wait_for(lambda: not countdown_open(session), 5, 'the countdown to close')
        wait_for(lambda: session.windows('Zelk - 終了待ち') == [session.main_window], 5,
                 'the main window to say that it waits')
        check(stays_false(lambda: not session.running(), 2), 'zelk ended by itself')
        check(session.logind.calls() == [], f'calls to logind: {session.logind.calls()}')
        check('accepted by the GNOME session manager' in session.output(),
              'the acceptance is not on stderr')
        ends_saved_within_a_second(session)
        check('still pending at the GNOME session manager' in session.output(),
              f'the pending request is not on stderr: {session.output()}')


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
            '終了できませんでした\nGNOME session manager が断りました: '), f'the notice: {texts}')
        check('an application objected' in texts[0], f'the reason is missing: {texts}')
        dismiss_notice(session, 'Zelk')
        wait_for(lambda: not countdown_open(session), 5, 'the countdown to close')
        check(session.running(), 'zelk ended although the session goes on')
        check(reserve_caption(session) == IDLE_CAPTION, 'the reservation is still armed')
        check(manager.calls() == [('Reboot', [])], f'calls: {manager.calls()}')
        check(session.logind.calls() == [], f'calls to logind: {session.logind.calls()}')


RESUMED_NOTICE = '中止しました\nスリープから復帰したため、終了を取りやめました。'


def boot_clock_session(ini):
    '''A session whose zelk reads the boot-time clock through the shim;
    the file it names moves that clock ahead.'''
    ahead = tempfile.NamedTemporaryFile(prefix='zelk-ahead-', delete=False)
    ahead.close()
    session = Session(ini=ini, env={'LD_PRELOAD': os.environ['ZELK_E2E_BOOTTIME_SHIM'],
                                    'ZELK_E2E_BOOTTIME_AHEAD': ahead.name})
    return session, ahead.name


def sleep_for_an_hour(ahead_file):
    '''What a suspend of an hour looks like to zelk: the boot-time clock
    an hour ahead of the monotonic one.'''
    with open(ahead_file, 'w', encoding='ascii') as ahead:
        ahead.write('3600\n')


def resumed(session, calls_before):
    '''After a resume: the cancel notice says why, zelk runs on disarmed,
    and no request reaches logind, neither now nor later.'''
    texts = notice(session, 'Zelk', with_icon=True)
    check(texts[0].startswith(RESUMED_NOTICE), f'the notice: {texts}')
    dismiss_notice(session, 'Zelk')
    wait_for(lambda: not countdown_open(session), 5, 'the countdown to close')
    check(session.running(), 'zelk ended after the resume')
    check(reserve_caption(session) == IDLE_CAPTION, 'the reservation is still armed')
    check(stays_false(lambda: session.logind.exit_calls() != calls_before, 3),
          f'calls to logind: {session.logind.calls()}')
    check('countdown cancelled: the machine resumed from sleep' in session.output(),
          f'the resume is not on stderr: {session.output()}')


def resume_by_clock():
    '''The machine sleeps during a forced countdown and wakes an hour later,
    told by nobody: the boot-time clock has jumped past the monotonic one.'''
    session, ahead = boot_clock_session(settings(1, 1, count_down_sec=30))
    with session:
        session.start()
        arm(session)
        wait_for_countdown(session, 'Windowsを終了')
        sleep_for_an_hour(ahead)
        resumed(session, [])
        check('the boot-time clock' in session.output(), 'the clock is not named')
    os.unlink(ahead)


def resume_by_logind():
    '''The same, told by logind (PrepareForSleep false) with the clocks as
    they are.'''
    with Session(ini=settings(1, 1, count_down_sec=30)) as session:
        session.start()
        arm(session)
        wait_for_countdown(session, 'Windowsを終了')
        session.logind.logind.EmitSignal('org.freedesktop.login1.Manager', 'PrepareForSleep', 'b',
                                         [False], dbus_interface=MOCK)
        resumed(session, [])
        check('PrepareForSleep' in session.output(), 'logind is not named')


def resume_while_pending():
    '''A resume while logind still sits on the look-up of the locks: the
    request is given up; when logind answers, no power-off follows.'''
    session, ahead = boot_clock_session(settings(1, 0, count_down_sec=1))
    with session:
        session.logind.hang('ListInhibitors', '', 8)
        session.start()
        arm(session)
        # The fake answers nothing while it sits on the call, GetCalls
        # included: the count at 0 tells that the request is out.
        wait_for(lambda: countdown_open(session) and
                 session.accessible_window('カウントダウン').texts('label')[1] == '0', 10,
                 'the count to run out')
        sleep_for_an_hour(ahead)
        texts = notice(session, 'Zelk', with_icon=True)
        check(texts == [RESUMED_NOTICE + '\nすでに出した終了の要求は取り消せないため、'
                        'システムが実行することがあります。'], f'the notice: {texts}')
        dismiss_notice(session, 'Zelk')
        check(stays_false(lambda: session.logind.calls() != [('ListInhibitors', [])], 8),
              f'calls to logind: {session.logind.calls()}')
        check('power off request dropped before it was sent' in session.output(),
              f'the dropped request is not on stderr: {session.output()}')
    os.unlink(ahead)


def run_now_in_test_mode():
    '''HowToExit 3: the run-now menu pretends too, with the test notice.'''
    with Session(ini=settings(3, 0, count_down_sec=1)) as session:
        session.start()
        session.click(session.main_window, *FRAME_INSIDE, button=3)
        session.keys('Down', 'Down', 'Down', 'Right', 'Return')
        wait_for_countdown(session, '終了するふり')
        texts = notice(session, '終了テスト', with_icon=False)
        check(texts == ['終了します。'], f'the test notice: {texts}')
        dismiss_notice(session, '終了テスト')
        check(session.running(), 'zelk ended after the test notice')
        check(session.logind.calls() == [], f'calls to logind: {session.logind.calls()}')


def system_log_record():
    '''The system log hears why the countdown opened and what called it
    off.'''
    log = SystemLogSocket()
    try:
        with Session(ini=settings(2, 1, count_down_sec=30), system_log=log.path) as session:
            session.start()
            arm(session)
            countdown = wait_for_countdown(session, '再起動')
            session.click_control(countdown, *CANCEL_BUTTON)
            dismiss_notice(session, 'Zelk')
            messages = wait_for(lambda: [m for m in log.messages() if 'countdown' in m]
                                if len(log.messages()) >= 2 else None, 5, 'the log lines')
            started = [m for m in messages if 'countdown started: reboot in 30 s, forced; '
                       'opened by the monitor after 2 s at or below 100 % (last reading ' in m]
            cancelled = [m for m in messages if 'countdown cancelled with the 中止 button' in m]
            check(started and cancelled, f'the system log: {log.messages()}')
            check(all(re.match(r'<\d+>.*zelk\[\d+\]: ', m) for m in started + cancelled),
                  f'not syslog lines: {messages}')
    finally:
        log.close()


CASES = {
    'armed_shutdown_forced': ends_with_request(1, 1, [('PowerOffWithFlags', [FORCED])]),
    'armed_reboot_unforced': ends_with_request(
        2, 0, [('ListInhibitors', []), ('RebootWithFlags', [UNFORCED])]),
    'cancel': cancel,
    'pretend': pretend,
    'run_now': run_now,
    'refused_by_lock': refused(1, 0, hold_lock, [('ListInhibitors', [])],
                               '・e2e-blocker (PID ', 'e2e-blocker'),
    'refused_by_logind': refused(2, 1, deny_reboot, [('RebootWithFlags', [FORCED])],
                                 '管理者のパスワードが要るため',
                                 'org.freedesktop.DBus.Error.InteractiveAuthorizationRequired'),
    'silent_system_bus': silent_system_bus,
    'silent_system_bus_reported': silent_system_bus_reported,
    'logind_never_answers': logind_never_answers('PowerOffWithFlags', 't', sent=True),
    'logind_never_lists_the_locks': logind_never_answers('ListInhibitors', '', sent=False),
    'session_manager_accepts': session_manager_accepts,
    'refused_by_session_manager': refused_by_session_manager,
    'resume_by_clock': resume_by_clock,
    'resume_by_logind': resume_by_logind,
    'resume_while_pending': resume_while_pending,
    'run_now_in_test_mode': run_now_in_test_mode,
    'system_log_record': system_log_record,
}

if __name__ == '__main__':
    run_cases(CASES)
