#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
'''The example English add-in beside the real program re-captions its
windows.

    with-fake-logind -- test_addin.py CASE
'''

from zelk_e2e import Session, check, run_cases, source_path, wait_for

RESERVE_BUTTON = (120, 840, 1095, 375)
SETUP_BUTTON = (1320, 840, 615, 375)
CANCEL_BUTTON = (5640, 180, 1215, 435)

SETTINGS = '''[Option]
IntervalSec=2
StartExitSec=1
StartExitRate=100
CountDownSec=30
HowToExit=3
ForceExit=0
'''


def english_captions():
    '''Main window, setup dialog, countdown and cancel notice in English;
    the notice keeps the built-in title.'''
    addin = source_path('examples', 'english', 'zelkmsg.ini')
    with Session(ini=SETTINGS, addin=addin) as session:
        main = session.start()
        main_texts = session.accessible_window('Zelk', role='filler')
        check(main_texts.texts('panel') == ['CPU usage'], f'frame: {main_texts.texts("panel")}')
        check(main_texts.texts('push button') == ['Waiting', 'Setup'],
              f'buttons: {main_texts.texts("push button")}')

        session.click_control(main, *SETUP_BUTTON)
        setup = session.window('Setup')
        buttons = session.accessible_window('Setup').texts('push button')
        check(buttons == ['OK', 'Cancel'], f'setup buttons: {buttons}')
        session.activate(setup)
        session.keys('Escape')
        wait_for(lambda: not session.windows('Setup'), 5, 'the setup dialog to close')

        session.click_control(main, *RESERVE_BUTTON)
        countdown = session.window('Countdown')
        dialog = session.accessible_window('Countdown')
        labels = dialog.texts('label')
        # In <seconds> s: <the test mode's action text> <empty msg4>
        check(len(labels) == 5 and [labels[0], labels[2], labels[3], labels[4]] ==
              ['In', 's:', 'pretend to end', ''], f'countdown labels: {labels}')
        check(dialog.texts('push button') == ['Cancel'], 'countdown button')

        session.click_control(countdown, *CANCEL_BUTTON)
        notice = session.accessible_window('Zelk', role='alert message')
        check([text for text in notice.texts('label') if text] == ['Cancelled.'],
              f'cancel notice: {notice.texts("label")}')
        notice_window = session.window('Zelk', other_than=[main])
        session.activate(notice_window)
        session.keys('Return')
        wait_for(lambda: not session.windows('Countdown'), 5, 'the countdown to close')
        buttons = session.accessible_window('Zelk', role='filler').texts('push button')
        check(buttons == ['Waiting', 'Setup'], f'buttons after the cancel: {buttons}')


if __name__ == '__main__':
    run_cases({'english_captions': english_captions})
