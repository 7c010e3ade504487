#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
'''The usage Zelk acts on, with the real program on a virtual display against
the fake logind, and a stand-in for /proc/stat that the test moves on.

    with-fake-logind -- test_sampler.py CASE

The stand-in (zelk_e2e.ProcStandIns) takes the place of /proc/stat in a mount
namespace of zelk's own, so the program reads it exactly as it reads the
kernel's file (this needs root, as the test suite runs). It describes 8
processors; every 100 ms each gains 10 clock ticks, idle or, for a busy one,
user time.

Zelk runs with the default settings (IntervalSec 3, StartExitSec 10,
StartExitRate 15, CountDownSec 10, forced shutdown) and is armed at once.
'''

from zelk_e2e import Session, check, run_cases, stays_false, wait_for

RESERVE_BUTTON = (120, 840, 1095, 375)
# Four idle ticks of 3 s open the countdown, which lasts 10 s; the click that
# arms is input, which holds the first tick.
COUNTDOWN_AFTER_S = 5 * 3 + 2


def arm(session):
    session.click_control(session.main_window, *RESERVE_BUTTON)


def shown_usage(session):
    labels = session.accessible_window('Zelk', role='filler').texts('label')
    return [text for text in labels if text not in ('%', '')]


def one_busy_of_eight():
    '''One program keeps one of 8 processors busy: it reads 100, where the
    share of the whole machine, 12.5 %, lies below the threshold. Zelk stays
    armed and asks logind for nothing.'''
    with Session(busy=[0, 0, 0, 0, 0, 1, 0, 0]) as session:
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
    with Session() as session:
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
