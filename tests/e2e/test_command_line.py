#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
'''zelk --arm, --disarm and --status against the Zelk of the session, on the
private session bus; and a countdown that ends in a suspend, after which
Zelk runs on, disarmed.

    with-fake-logind -- test_command_line.py CASE
'''

import subprocess
import sys

import dbus

from zelk_e2e import Session, check, require_fake_session_bus, run_cases, wait_for

COMMAND_TIMEOUT_S = 20


def settings(how_to_exit=1, force_exit=0, start_exit_sec=1):
    return ('[Option]\n'
            'IntervalSec=1\n'
            f'StartExitSec={start_exit_sec}\n'
            'StartExitRate=100\n'
            'CountDownSec=1\n'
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
                              'holding', 'exit-mode', 'how-to-exit', 'forced'],
              f'the keys of --status: {list(items)}')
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
                check(code == 3 and err == words and out == '', f'{option}: {code} {out!r} {err!r}')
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


if __name__ == '__main__':
    sys.exit(run_cases({
        'arm_disarm_and_status': arm_disarm_and_status,
        'arm_starts_zelk_armed': arm_starts_zelk_armed,
        'command_line_without_session_bus': command_line_without_session_bus,
        'suspend_runs_on': suspend_runs_on,
        'no_answer_in_time': no_answer_in_time,
    }))
