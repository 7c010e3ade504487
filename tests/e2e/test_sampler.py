#!/usr/bin/python3
'''The usage Zelk acts on, with the real program on a virtual display against
the fake logind, and a stand-in for /proc/stat that the test moves on.

    with-fake-logind -- test_sampler.py CASE

The stand-in is bind-mounted over /proc/stat in a mount namespace of zelk's
own, so the program reads it exactly as it reads the kernel's file (this
needs root, as the test suite runs). It describes 8 processors; every 100 ms
each gains 10 clock ticks, idle or, for a busy one, user time.

Zelk runs with the default settings (IntervalSec 3, StartExitSec 10,
StartExitRate 15, CountDownSec 10, forced shutdown) and is armed at once.
'''

import os
import tempfile
import threading

from zelk_e2e import Session, check, run_cases, stays_false, wait_for

PROCESSORS = 8
TICKS_PER_STEP = 10
STEP_S = 0.1
RESERVE_BUTTON = (120, 840, 1095, 375)
# Four low ticks of 3 s open the countdown, which lasts 10 s.
COUNTDOWN_AFTER_S = 4 * 3 + 2


class ProcStatStandIn:
    '''A /proc/stat whose counters move on while it runs.'''

    def __init__(self, busy_processors):
        self._busy = set(busy_processors)
        self._steps = 0
        self._stop = threading.Event()
        descriptor, self.path = tempfile.mkstemp(prefix='zelk-proc-stat-')
        os.close(descriptor)
        self._write()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def _text(self):
        # Numbers of a fixed width keep the file's size, so that it can be
        # rewritten in place: the bind mount holds on to this very file.
        ticks = self._steps * TICKS_PER_STEP
        lines = []
        for cpu in range(PROCESSORS):
            user, idle = (ticks, 0) if cpu in self._busy else (0, ticks)
            lines.append(f'cpu{cpu} {1000 + user:012d} 0 500 {100000 + idle:012d} 20 0 5 0 0 0')
        total_user = sum(1000 + (ticks if cpu in self._busy else 0) for cpu in range(PROCESSORS))
        total_idle = sum(100000 + (0 if cpu in self._busy else ticks) for cpu in range(PROCESSORS))
        aggregate = f'cpu  {total_user:012d} 0 4000 {total_idle:012d} 160 0 40 0 0 0'
        return '\n'.join([aggregate] + lines + ['intr 1 0 0', 'ctxt 100', '']).encode()

    def _write(self):
        with open(self.path, 'r+b') as stat:
            stat.write(self._text())

    def _run(self):
        while not self._stop.wait(STEP_S):
            self._steps += 1
            self._write()

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *_):
        self._stop.set()
        self._thread.join()
        os.unlink(self.path)
        return False


def arm(session):
    session.click_control(session.main_window, *RESERVE_BUTTON)


def shown_usage(session):
    labels = session.accessible_window('Zelk', role='filler').texts('label')
    return [text for text in labels if text not in ('%', '')]


def one_busy_of_eight():
    '''One program keeps one of 8 processors busy: it reads 100, where the
    share of the whole machine, 12.5 %, lies below the threshold. Zelk stays
    armed and asks logind for nothing.'''
    with ProcStatStandIn(busy_processors=[5]) as stand_in, \
            Session(proc_stat=stand_in.path) as session:
        session.start()
        arm(session)
        wait_for(lambda: shown_usage(session) == ['100'], 10, 'the usage of the busy processor')
        check(stays_false(lambda: session.windows('カウントダウン'), COUNTDOWN_AFTER_S),
              'the countdown opened although a processor is busy')
        check(session.logind.exit_calls() == [],
              f'an exit request while a processor is busy: {session.logind.calls()}')
        check(session.running(), 'zelk ended')


def all_eight_idle():
    '''The same with every processor idle: the countdown opens and runs out,
    and the forced shutdown request reaches logind.'''
    with ProcStatStandIn(busy_processors=[]) as stand_in, \
            Session(proc_stat=stand_in.path) as session:
        session.start()
        arm(session)
        wait_for(lambda: shown_usage(session) == ['0'], 10, 'the usage of idle processors')
        session.window('カウントダウン', timeout=COUNTDOWN_AFTER_S + 5)
        check(session.wait_for_end(20) == 0, 'zelk did not end cleanly')
        exit_calls = session.logind.exit_calls()
        check(len(exit_calls) == 1 and exit_calls[0][0] in ('PowerOff', 'PowerOffWithFlags'),
              f'not one shutdown request: {session.logind.calls()}')


CASES = {
    'one_busy_of_eight': one_busy_of_eight,
    'all_eight_idle': all_eight_idle,
}

if __name__ == '__main__':
    run_cases(CASES)
