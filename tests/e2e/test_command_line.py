#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
'''zelk --arm, --disarm and --status against the Zelk of the session, on the
private session bus; and a countdown that ends in a suspend, after which
Zelk runs on, disarmed.

    with-fake-logind -- test_command_line.py CASE
'''

import re
import subprocess
import sys

import dbus

from zelk_e2e import (FORCED, Session, check, require_fake_session_bus, run_cases, stays_false,
                      wait_for)
from test_countdown import CANCEL_BUTTON, FRAME_INSIDE, dismiss_notice, notice

COMMAND_TIMEOUT_S = 20


def settings(how_to_exit=1, force_exit=0, start_exit_sec=1, count_down_sec=1):
    return ('[Option]\n'
            'IntervalSec=1\n'
            f'StartExitSec={start_exit_sec}\n'
            'StartExitRate=100\n'
            f'CountDownSec={count_down_sec}\n'
            f'HowToExit={how_to_exit}\n'
            f'ForceExit={force_exit}\n'
            '[Activity]\n'
            'Inhibitors=0\n'
            'RemoteLogins=0\n'
            'UserInput=0\n')


def zelk(session, *arguments):
    '''Runs zelk with arguments beside the session's Zelk: (status, stdout, stderr).'''
    result = subprocess.run(session.zelk_command(arguments), env=session.env, cwd=session.root,
                            stdin=subprocess.DEVNULL, capture_output=True, text=True,
                            timeout=COMMAND_TIMEOUT_S, check=False)
    return result.returncode, result.stdout, result.stderr


def status(session):
    code, out, err = zelk(session, '--status')
    check(code == 0, f'--status ended with {code}: {err}')
    items = dict(line.split(': ', 1) for line in out.splitlines())
    return items


def arm_disarm_and_status():
    '''The running Zelk is armed and disarmed from outside, and --status
    tells each state in its fixed keys.'''
    with Session(ini=settings(start_exit_sec=3600)) as session:
        session.start()
        items = status(session)
        check(list(items) == ['running', 'armed', 'usage', 'low-seconds', 'start-exit-seconds',
                              'holding', 'exit-mode', 'how-to-exit', 'forced', 'countdown',
                              'countdown-opened-by', 'paused'],
              f'the keys of --status: {list(items)}')
        check((items['countdown'], items['countdown-opened-by'], items['paused'])
              == ('none', 'none', 'no'), f'no countdown, no pause: {items}')
        check(items['running'] == 'yes' and items['armed'] == 'no', f'before: {items}')
        check(items['start-exit-seconds'] == '3600', f'StartExitSec: {items}')
        check(items['exit-mode'] == 'shutdown' and items['forced'] == 'no', f'the mode: {items}')
        check(zelk(session, '--arm')[0] == 0, '--arm failed')
        wait_for(lambda: status(session)['armed'] == 'yes', 10, '--status to tell the arming')
        wait_for(lambda: float(status(session)['low-seconds']) > 0, 10, 'idle seconds counted')
        check(zelk(session, '--disarm')[0] == 0, '--disarm failed')
        wait_for(lambda: status(session)['armed'] == 'no', 10, '--status to tell the disarming')
        check(status(session)['low-seconds'] == '0', 'the count was not cleared')
        check(session.running(), 'zelk ended')
        check(session.logind.calls() == [], f'calls to logind: {session.logind.calls()}')


def arm_starts_zelk_armed():
    '''With no Zelk running, --status says so and --arm starts one, armed.'''
    with Session(ini=settings(start_exit_sec=3600)) as session:
        code, out, _err = zelk(session, '--status')
        check(code == 0 and out == 'running: no\n', f'--status without Zelk: {code} {out!r}')
        session.start_process(session.zelk_command(['--arm']))
        session.window('Zelk', timeout=20)
        wait_for(lambda: status(session).get('armed') == 'yes', 10, 'Zelk to run armed')


def command_line_without_session_bus():
    '''No session bus: each option says so and ends with status 1.'''
    with Session(ini=settings(), session_bus=False) as session:
        for option in ('--arm', '--disarm', '--status'):
            code, _out, err = zelk(session, option)
            check(code == 1 and 'no session bus' in err, f'{option}: {code} {err!r}')


def no_answer_in_time():
    '''A Zelk that owns the name but does not answer (busy, or stuck) may
    still act on a request later: --arm and --disarm say so and end with a
    status of their own, 3, as does --status, which has nothing to tell.'''
    with Session(ini=settings(start_exit_sec=3600)) as session:
        # A connection that owns the name and never reads what is sent to it.
        silent = dbus.bus.BusConnection(require_fake_session_bus())
        try:
            check(silent.request_name('io.github.zelk.Zelk') ==
                  dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER, 'the name is not the fake\'s')
            expected = {
                '--arm': 'zelk: the running Zelk did not answer in time; it may still arm\n',
                '--disarm': 'zelk: the running Zelk did not answer in time; it may still disarm\n',
                '--status': 'zelk: the running Zelk did not answer in time\n',
            }
            for option, words in expected.items():
                code, out, err = zelk(session, option)
                # Only Zelk's own lines: Qt may add a warning of its own on a
                # loaded machine, which says nothing of the answer.
                own = ''.join(line for line in err.splitlines(keepends=True)
                              if line.startswith('zelk:'))
                check(code == 3 and own == words and out == '', f'{option}: {code} {out!r} {err!r}')
            check(session.windows('Zelk') == [], 'a Zelk started')
        finally:
            silent.close()


def suspend_runs_on():
    '''Armed with HowToExit=4, the countdown ends in a suspend request to
    logind, and Zelk runs on, disarmed, without a notice.'''
    with Session(ini=settings(how_to_exit=4, force_exit=0)) as session:
        session.start()
        check(zelk(session, '--arm')[0] == 0, '--arm failed')
        wait_for(lambda: ('SuspendWithFlags', [1]) in session.logind.calls(), 20,
                 'the suspend request')
        check(session.logind.calls() == [('ListInhibitors', []), ('SuspendWithFlags', [1])],
              f'calls to logind: {session.logind.calls()}')
        wait_for(lambda: not session.windows('カウントダウン'), 10, 'the countdown to close')
        check(session.running(), 'zelk ended after the suspend request')
        items = status(session)
        check(items['armed'] == 'no' and items['low-seconds'] == '0', f'after: {items}')
        check(session.windows('Zelk') != [] and not session.windows('Zelk - 終了待ち'),
              'the main window is not as before')
        asked = [call[0] for call in session.logind.all_calls()]
        check('CanSuspend' in asked and 'CanHibernate' in asked,
              f'not asked whether the machine may sleep: {asked}')


def countdowns(session):
    return session.windows('カウントダウン')


def armed_countdown(session):
    '''Arms a forced shutdown with a long count from the command line and
    waits for the monitor's countdown.'''
    session.start()
    check(zelk(session, '--arm')[0] == 0, '--arm failed')
    return session.window('カウントダウン', timeout=15)


def arm_during_the_countdown():
    '''--arm while the countdown shows changes nothing and says why; exactly
    one countdown shows, and once cancelled nothing goes out.'''
    with Session(ini=settings(force_exit=1, count_down_sec=30)) as session:
        countdown = armed_countdown(session)
        items = status(session)
        check(re.fullmatch(r'\d+ s, power off, forced', items['countdown']) is not None
              and items['countdown-opened-by'] == 'monitor', f'the countdown: {items}')
        code, _out, err = zelk(session, '--arm')
        check(code == 1 and err == 'zelk: a countdown is running; it was not armed again\n',
              f'--arm during the countdown: {code} {err!r}')
        check(stays_false(lambda: len(countdowns(session)) != 1, 3),
              f'not exactly one countdown: {countdowns(session)}')
        session.click_control(countdown, *CANCEL_BUTTON)
        check(notice(session, 'Zelk', with_icon=True) == ['中止しました'], 'no cancel notice')
        dismiss_notice(session, 'Zelk')
        check(stays_false(lambda: countdowns(session) or session.logind.exit_calls(), 5),
              f'a countdown or a request after the cancel: {session.logind.calls()}')
        items = status(session)
        check((items['armed'], items['countdown']) == ('no', 'none'), f'after: {items}')


def disarm_during_the_countdown():
    '''--disarm cancels the countdown: the notice and the log say it came
    from the command line, and nothing goes out.'''
    with Session(ini=settings(force_exit=1, count_down_sec=30)) as session:
        armed_countdown(session)
        code, _out, err = zelk(session, '--disarm')
        check(code == 0, f'--disarm during the countdown: {code} {err!r}')
        texts = notice(session, 'Zelk', with_icon=True)
        check(texts == ['中止しました\nコマンドラインから予約が解除されたため、終了を取りやめました。'],
              f'the cancel notice: {texts}')
        check('countdown cancelled from the command line' in session.output(),
              f'the log does not say why: {session.output()}')
        dismiss_notice(session, 'Zelk')
        check(stays_false(lambda: countdowns(session) or session.logind.exit_calls(), 5),
              f'a countdown or a request after --disarm: {session.logind.calls()}')
        items = status(session)
        check((items['armed'], items['countdown']) == ('no', 'none'), f'after: {items}')


def disarm_after_the_request():
    '''Once the request is out, --disarm disarms but says it could not call
    it back, and fails.'''
    with Session(ini=settings(force_exit=1, count_down_sec=1)) as session:
        # The fake answers nothing while it sits on the call, GetCalls
        # included: the count at 0 tells that the request is out.
        session.logind.hang('PowerOffWithFlags', 't', 6)
        armed_countdown(session)
        wait_for(lambda: status(session)['countdown'].startswith('0 s'), 10,
                 'the count to run out')
        code, _out, err = zelk(session, '--disarm')
        check(code == 1 and 'already sent its exit request' in err,
              f'--disarm after the request: {code} {err!r}')
        check('request had already gone out' in session.output(),
              f'the log does not say so: {session.output()}')
        check(session.wait_for_end(15) == 0, 'the request did not go through')
        check(session.logind.exit_calls() == [('PowerOffWithFlags', [FORCED])],
              f'calls to logind: {session.logind.calls()}')


def status_while_paused():
    '''With the version dialog open the monitor rests, and --status says so
    instead of a stale figure.'''
    with Session(ini=settings(start_exit_sec=3600)) as session:
        session.start()
        wait_for(lambda: status(session)['usage'] != 'none', 10, 'a first figure')
        session.click(session.main_window, *FRAME_INSIDE, button=3)
        session.keys('Down', 'Down', 'Return')
        wait_for(lambda: status(session)['paused'] == 'version dialog', 10, 'the pause')
        check(status(session)['usage'] == 'paused', f'the figure: {status(session)}')


if __name__ == '__main__':
    sys.exit(run_cases({
        'arm_disarm_and_status': arm_disarm_and_status,
        'arm_starts_zelk_armed': arm_starts_zelk_armed,
        'command_line_without_session_bus': command_line_without_session_bus,
        'suspend_runs_on': suspend_runs_on,
        'no_answer_in_time': no_answer_in_time,
        'arm_during_the_countdown': arm_during_the_countdown,
        'disarm_during_the_countdown': disarm_during_the_countdown,
        'disarm_after_the_request': disarm_after_the_request,
        'status_while_paused': status_while_paused,
    }))
