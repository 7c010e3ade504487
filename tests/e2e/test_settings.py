#!/usr/bin/python3
'''zelk.ini as the real program reads and writes it, closed through the
window manager as a user would close it.

    with-fake-logind -- test_settings.py CASE
'''

from zelk_e2e import Session, check, run_cases, source_path


def hand_edited_file_kept():
    '''A file with comments, other sections, odd values and a missing key:
    the keys are written by the writing rule in their places (the missing
    one after the last key of its section, the missing [Activity] section at
    the end) and every other line stays as it was. The window is restored where the file says and saved there.'''
    with open(source_path('tests', 'fixtures', 'e2e', 'hand-edited.ini'), encoding='utf-8') as ini:
        hand_edited = ini.read()
    with open(source_path('tests', 'fixtures', 'e2e', 'hand-edited.expected.ini'), 'rb') as ini:
        expected = ini.read()
    with Session(ini=hand_edited) as session:
        session.start()
        session.close_through_window_manager(session.main_window)
        check(session.wait_for_end(10) == 0, 'zelk did not end cleanly')
        saved = session.read_ini()
        check(saved == expected, f'zelk.ini as saved:\n{saved!r}\nexpected:\n{expected!r}')


def missing_file_created():
    '''Without zelk.ini the window opens in the middle of the screen, and
    closing it creates the file with both sections and the defaults.'''
    with Session() as session:
        window = session.start()
        left, top = session.client_origin(window)
        # 136 x 85 pixels in the middle of 1024 x 768, give or take the frame.
        check(abs(left + 68 - 512) <= 10 and abs(top + 42 - 384) <= 20,
              f'window not centred: client area at {left}, {top}')
        session.close_through_window_manager(window)
        check(session.wait_for_end(10) == 0, 'zelk did not end cleanly')
        lines = session.read_ini().decode().splitlines()
        for line in ('[MainWindow]', '[Option]', 'IntervalSec= 3', 'StartExitSec= 10',
                     'StartExitRate= 15', 'CountDownSec= 10', 'HowToExit= 1', 'ForceExit=1'):
            check(line in lines, f'{line!r} missing from {lines}')
        check(any(line.startswith('PosLeft= ') for line in lines) and
              any(line.startswith('PosTop= ') for line in lines), f'no position in {lines}')


if __name__ == '__main__':
    run_cases({
        'hand_edited_file_kept': hand_edited_file_kept,
        'missing_file_created': missing_file_created,
    })
