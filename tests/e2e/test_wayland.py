#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
'''Zelk on a Wayland desktop: real compositors, headless, on the private
buses of with-fake-logind.

    with-fake-logind -- test_wayland.py CASE

weston (its headless backend, with XWayland) shows which platform Zelk takes.
With WAYLAND_DISPLAY and DISPLAY set, its window is an X11 window, whether or
not every Qt program is told QT_QPA_PLATFORM="wayland;xcb"; asked for Wayland
itself (-platform wayland, or ZELK_QPA_PLATFORM=wayland) it is a native
Wayland client and says once on standard error what that costs. Which it is
shows in two places: the X server's shown windows (xdotool), and the client's
own Wayland protocol log (WAYLAND_DEBUG=client), where a native window sets
its title on an xdg_toplevel.

KWin (kwin_wayland --virtual --xwayland) shows that the countdown the monitor
opens is kept above a terminal that has the keyboard, that the terminal keeps
the keyboard and the keys typed into it, and that the countdown stays above
once the terminal is activated again. KWin's scripting interface on the
private session bus reports the windows' keepAbove, their stacking order and
the active window. The installed kwin_wayland carries a file capability
(cap_sys_resource), which the kernel refuses to a program started from a
process without it; a copy without it runs anywhere.

A case whose compositor is missing or does not start here is skipped with the
reason printed (exit status 77, which ctest counts as skipped), never passed.
'''

import json
import os
import re
import shutil
import subprocess
import sys
import uuid

import dbus

from zelk_e2e import (Session, TestFailure, _die_with_parent, check, require_fake_session_bus,
                      run_cases, stays_false, wait_for)
from test_attention import typed
from test_countdown import settings

SKIPPED = 77
COUNTDOWN_TITLE = 'カウントダウン'
NATIVE_NOTE = 'running natively on Wayland'
# A native window of Qt names itself to the compositor so.
NATIVE_TITLE = re.compile(r'xdg_toplevel@\d+\.set_title\("Zelk"\)')


class Skip(Exception):
    pass


def skip_unless_installed(*programs):
    missing = [program for program in programs if shutil.which(program) is None]
    if missing:
        raise Skip(f'not installed: {" ".join(missing)}')


class CompositorSession(Session):
    '''A Session whose display is a Wayland compositor with XWayland in
    place of Xvfb and openbox. zelk gets WAYLAND_DISPLAY and DISPLAY as on a
    Wayland desktop, and no Qt platform of the test's choosing: each case
    sets what a user would.'''

    def __init__(self, ini=None, zelk_environment=None, zelk_arguments=()):
        super().__init__(ini=ini)
        self._zelk_environment = zelk_environment or {}
        self._zelk_arguments = list(zelk_arguments)
        self.compositor_log = None

    def _prepare_folders(self):
        super()._prepare_folders()
        for name in ('QT_QPA_PLATFORM', 'ZELK_QPA_PLATFORM', 'DISPLAY', 'WAYLAND_DEBUG'):
            self.env.pop(name, None)
        # The compositor starts before the accessibility bus, and KWin
        # offers its scripting interface on this bus.
        self.env['DBUS_SESSION_BUS_ADDRESS'] = require_fake_session_bus()
        self.compositor_log = os.path.join(self.root, 'compositor.log')

    def _start_window_manager(self):
        pass  # the compositor is the window manager

    def _compositor_output(self):
        try:
            with open(self.compositor_log, encoding='utf-8', errors='replace') as log:
                return log.read()
        except FileNotFoundError:
            return ''

    def start_zelk(self):
        '''Starts zelk with the case's environment and arguments, its
        Wayland protocol log on, and waits until its main window is on the
        accessibility bus (as an X11 window or a native one).'''
        self._output = open(os.path.join(self.root, 'zelk-output.txt'), 'w+b')
        environment = dict(self.env, WAYLAND_DEBUG='client', **self._zelk_environment)
        self.zelk = subprocess.Popen(
            self.zelk_command(self._zelk_arguments), env=environment,
            cwd=self.root, stdin=subprocess.DEVNULL, stdout=self._output,
            stderr=subprocess.STDOUT, start_new_session=True, preexec_fn=_die_with_parent)
        self._processes.append(self.zelk)
        self.accessible_window('Zelk', role='filler', timeout=20)

    def press_accessible(self, title, role, index):
        '''Presses the index-th control of this role in Zelk's window with this
        title through the accessibility bus, as a screen reader would.'''
        def descendants(reference):
            for child in self._children(reference):
                yield child
                yield from descendants(child)
        for window, name in self._top_level():
            if name == title:
                controls = [reference for reference in descendants(window)
                            if str(self._call(*reference, 'GetRoleName')) == role]
                check(len(controls) > index, f'no {role} {index} in {title!r}')
                self._call(*controls[index], 'DoAction', dbus.Int32(0),
                           interface='org.a11y.atspi.Action')
                return
        raise TestFailure(f'no accessible window {title!r}')

    def x11_windows(self, title):
        '''The shown X11 windows of XWayland with exactly this title.'''
        return self.windows(title)


class WestonSession(CompositorSession):
    def _start_display(self):
        skip_unless_installed('weston', 'Xwayland')
        socket = 'wayland-zelk'
        with open(self.compositor_log, 'wb') as log:
            self._spawn(['weston', '--backend=headless-backend.so', '--xwayland',
                         f'--socket={socket}', '--idle-time=0', '--width=1024',
                         '--height=768'], stdout=log, stderr=subprocess.STDOUT)
        try:
            found = wait_for(lambda: re.search(r'xserver listening on display (:\d+)',
                                               self._compositor_output()),
                             20, 'weston and its XWayland')
        except Exception as failure:
            raise Skip(f'weston did not start here ({failure}):\n{self._compositor_output()}')
        self.env['WAYLAND_DISPLAY'] = socket
        self.env['DISPLAY'] = found.group(1)


class KWinSession(CompositorSession):
    def _start_display(self):
        skip_unless_installed('kwin_wayland', 'Xwayland', 'xterm', 'xdotool')
        # The copy is named kwin_wayland too: KWin loads its own Qt platform
        # only into a program of that name.
        kwin = os.path.join(self.root, 'kwin', 'kwin_wayland')
        os.mkdir(os.path.dirname(kwin))
        shutil.copyfile(shutil.which('kwin_wayland'), kwin)
        os.chmod(kwin, 0o755)
        # KWin starts this with the session's DISPLAY once XWayland is up.
        session_env = os.path.join(self.root, 'kwin-session.env')
        session_script = os.path.join(self.root, 'kwin-session.sh')
        with open(session_script, 'w', encoding='utf-8') as script:
            script.write('#!/bin/sh\n'
                         f'echo "$DISPLAY" > "{session_env}.part"\n'
                         f'mv "{session_env}.part" "{session_env}"\n'
                         'exec sleep 3600\n')
        os.chmod(session_script, 0o755)
        socket = 'wayland-zelk'
        with open(self.compositor_log, 'wb') as log:
            self._spawn([kwin, '--virtual', '--xwayland', '--socket', socket, '--width', '1024',
                         '--height', '768', '--exit-with-session', session_script],
                        stdout=log, stderr=subprocess.STDOUT)
        try:
            wait_for(lambda: os.path.exists(session_env), 30, 'KWin and its XWayland')
        except Exception as failure:
            raise Skip(f'KWin did not start here ({failure}):\n{self._compositor_output()}')
        with open(session_env, encoding='utf-8') as display:
            self.env['DISPLAY'] = display.read().strip()
        self.env['WAYLAND_DISPLAY'] = socket
        self.kwin = KWinScripting(self)


class KWinScripting:
    '''What KWin knows of its windows, asked through a script it runs: the
    script prints one JSON line, marked, on KWin's standard error.'''

    SCRIPT = '''
var list = workspace.clientList();
var windows = [];
for (var i = 0; i < list.length; ++i) {
    var w = list[i];
    windows.push({caption: w.caption, keepAbove: w.keepAbove, stacking: w.stackingOrder,
                  active: w.active, demandsAttention: w.demandsAttention});
}
print("%(marker)s" + JSON.stringify(windows));
'''
    ACTIVATE = '''
var list = workspace.clientList();
for (var i = 0; i < list.length; ++i) {
    if (list[i].caption == %(caption)s) {
        workspace.activeClient = list[i];
    }
}
print("%(marker)s" + "[]");
'''

    def __init__(self, session):
        self.session = session
        self.bus = dbus.bus.BusConnection(session.env['DBUS_SESSION_BUS_ADDRESS'])
        wait_for(lambda: self.bus.name_has_owner('org.kde.KWin'), 10, 'KWin on the session bus')

    def _run(self, template, **values):
        marker = 'zelk-' + uuid.uuid4().hex + ':'
        path = os.path.join(self.session.root, marker.rstrip(':') + '.js')
        with open(path, 'w', encoding='utf-8') as script:
            script.write(template % dict(values, marker=marker))
        number = self.bus.call_blocking('org.kde.KWin', '/Scripting', 'org.kde.kwin.Scripting',
                                        'loadScript', 'ss', [path, marker])
        self.bus.call_blocking('org.kde.KWin', f'/{number}', 'org.kde.kwin.Script', 'run', '',
                               [])

        def printed():
            for line in self.session._compositor_output().splitlines():  # pylint: disable=W0212
                if marker in line:
                    return line.split(marker, 1)[1]
            return None
        try:
            return json.loads(wait_for(printed, 10, 'the answer of the KWin script'))
        finally:
            self.bus.call_blocking('org.kde.KWin', '/Scripting', 'org.kde.kwin.Scripting',
                                   'unloadScript', 's', [marker])

    def windows(self):
        '''KWin's windows by caption.'''
        return {window['caption']: window for window in self._run(self.SCRIPT)}

    def activate(self, caption):
        '''What a click on the window does: it becomes active and is raised.'''
        self._run(self.ACTIVATE, caption=json.dumps(caption))


# -- weston: which platform Zelk takes ---------------------------------------

def platform_case(zelk_environment, zelk_arguments, native):
    def case():
        with WestonSession(ini=settings(3, 0, count_down_sec=10),
                           zelk_environment=zelk_environment,
                           zelk_arguments=zelk_arguments) as session:
            session.start_zelk()
            output = session.output()
            x11 = session.x11_windows('Zelk')
            if native:
                check(x11 == [], f'an X11 window titled Zelk: {x11}')
                check(NATIVE_TITLE.search(output), 'no native Wayland window titled Zelk')
                check(output.count(NATIVE_NOTE) == 1,
                      f'the note on native Wayland is not there once:\n{output[-2000:]}')
            else:
                check(len(x11) == 1, f'not one X11 window titled Zelk: {x11}')
                check(not NATIVE_TITLE.search(output), 'a native Wayland window titled Zelk')
                check(NATIVE_NOTE not in output, 'the note on native Wayland was printed')
    return case


# -- KWin: the countdown above a terminal that has the keyboard ---------------

def press_reserve_button(session):
    '''Arms the reservation through the accessibility bus, as a screen reader
    would: no pointer needed.'''
    # The reserve button is the first push button of the main window.
    session.press_accessible('Zelk', 'push button', 0)


def start_terminal(session, typed_path):
    session._spawn(  # pylint: disable=protected-access
        ['xterm', '-geometry', '160x55+0+0', '-title', 'other', '-e', 'sh', '-c',
         f'stty -echo; exec cat > {typed_path}'],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: session.kwin.windows().get('other', {}).get('active'), 15,
             'the terminal to have the keyboard')


def countdown_above_the_terminal(session):
    windows = session.kwin.windows()
    countdown, other = windows.get(COUNTDOWN_TITLE), windows.get('other')
    check(countdown and other, f'KWin does not have both windows: {windows}')
    check(countdown['keepAbove'], f'the countdown is not kept above: {countdown}')
    check(countdown['stacking'] > other['stacking'],
          f'the countdown is below the terminal: {countdown}, {other}')
    check(other['active'] and not countdown['active'],
          f'the terminal lost the keyboard: {countdown}, {other}')
    return windows


def kwin_countdown_above_the_terminal():
    '''Through XWayland, the default: the countdown the monitor opens comes
    above the terminal the person types in, the keys go on reaching the
    terminal, and the countdown stays above once the terminal is clicked.'''
    with KWinSession(ini=settings(1, 0, count_down_sec=60, start_exit_sec=4)) as session:
        session.start_zelk()
        check(session.x11_windows('Zelk'), 'Zelk is not an X11 window under KWin')
        typed_path = os.path.join(session.root, 'typed.txt')
        press_reserve_button(session)
        start_terminal(session, typed_path)
        wait_for(lambda: COUNTDOWN_TITLE in session.kwin.windows(), 20, 'the countdown')
        windows = countdown_above_the_terminal(session)
        sys.stdout.write(f'KWin, countdown open: {json.dumps(windows, ensure_ascii=False)}\n')

        session.kwin.activate('other')
        subprocess.run(['xdotool', 'key', '--delay', '40', 'h', 'i', 'space', 'Return'],
                       env=session.env, check=True)
        wait_for(lambda: typed(typed_path) == 'hi \n', 5, 'the keys to reach the terminal')
        check(stays_false(lambda: COUNTDOWN_TITLE not in session.kwin.windows(), 1.5),
              'the countdown closed')
        windows = countdown_above_the_terminal(session)
        sys.stdout.write(f'KWin, terminal activated: {json.dumps(windows, ensure_ascii=False)}\n')
        check(session.logind.exit_calls() == [], 'an exit request')


def kwin_native_countdown_calls_for_attention():
    '''Natively on Wayland, where nothing keeps it above: the countdown the
    monitor opens either has the keyboard or demands attention, and once the
    terminal is activated again it is still counting, behind it or not.'''
    with KWinSession(ini=settings(1, 0, count_down_sec=60, start_exit_sec=4),
                     zelk_environment={'ZELK_QPA_PLATFORM': 'wayland'}) as session:
        session.start_zelk()
        check(not session.x11_windows('Zelk'), 'Zelk is an X11 window')
        check(session.output().count(NATIVE_NOTE) == 1, 'no note on native Wayland')
        press_reserve_button(session)
        start_terminal(session, os.path.join(session.root, 'typed.txt'))
        wait_for(lambda: COUNTDOWN_TITLE in session.kwin.windows(), 20, 'the countdown')
        countdown = wait_for(lambda: (lambda w: w if w['active'] or w['demandsAttention']
                                      else None)(session.kwin.windows()[COUNTDOWN_TITLE]),
                             5, 'the countdown to have the keyboard or demand attention')
        sys.stdout.write(f'KWin, native countdown open: '
                         f'{json.dumps(session.kwin.windows(), ensure_ascii=False)}\n')
        session.kwin.activate('other')
        check(stays_false(lambda: COUNTDOWN_TITLE not in session.kwin.windows(), 1.5),
              'the countdown closed')
        sys.stdout.write(f'KWin, native, terminal activated: '
                         f'{json.dumps(session.kwin.windows(), ensure_ascii=False)}\n')
        check(countdown is not None and session.logind.exit_calls() == [], 'an exit request')


def run_or_skip(cases):
    name = sys.argv[1] if len(sys.argv) == 2 else None
    if name in cases:
        original = cases[name]

        def guarded():
            try:
                original()
            except Skip as reason:
                print(f'SKIP {name}: {reason}')
                sys.exit(SKIPPED)
        cases = dict(cases, **{name: guarded})
    run_cases(cases)


CASES = {
    'weston_default': platform_case({}, [], native=False),
    'weston_global_wayland_first': platform_case({'QT_QPA_PLATFORM': 'wayland;xcb'}, [],
                                                 native=False),
    'weston_platform_option': platform_case({}, ['-platform', 'wayland'], native=True),
    'weston_own_variable': platform_case({'QT_QPA_PLATFORM': 'xcb',
                                          'ZELK_QPA_PLATFORM': 'wayland'}, [], native=True),
    'kwin_countdown_above_the_terminal': kwin_countdown_above_the_terminal,
    'kwin_native_countdown_calls_for_attention': kwin_native_countdown_calls_for_attention,
}

if __name__ == '__main__':
    run_or_skip(CASES)
