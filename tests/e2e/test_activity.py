#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
'''What keeps an armed machine on besides a busy processor, with the real
program on a virtual display against the fake logind.

    with-fake-logind -- test_activity.py CASE

Each case arms a forced shutdown (IntervalSec 1, StartExitSec 2,
CountDownSec 1) while something goes on that barely uses the processor: a
download and a copy to a USB disk (the harness's stand-ins for
/proc/net/dev and /proc/diskstats), work spread thin over 16 processors
(its /proc/stat), a video player's lock and a remote login (the fake
logind), the mouse moved with xdotool. The countdown must not open while
it goes on, the usage label must say why, the system log line must come
once, and once it stops the countdown runs out and the forced shutdown
reaches logind.

hung_proc_stat serves /proc/stat from a FUSE file (python3-fusepy) that
stops answering: the window answers, shows that it has no reading, and
SIGTERM still ends zelk and saves its settings within a second.

The *_by_turns cases serve a stand-in through a FUSE file that changes at
every other read (alternating_file.py): an interface that is tun0 and tun1
by turns, a /proc/net/dev that ends before the busy interface, a disk seen
as sdb and sdc by turns, a busy processor whose line is missing, a
/proc/diskstats cut short. Each holds the count while it goes on, and the
log names the device that came or went once.
'''

import os
import signal
import subprocess
import sys
import threading
import time

from zelk_e2e import (FORCED, MOCK, Session, TestFailure, check, run_cases, stays_false, wait_for,
                      _die_with_parent)

RESERVE_BUTTON = (120, 840, 1095, 375)
SETTINGS = ('[Option]\n'
            'IntervalSec=1\n'
            'StartExitSec=2\n'
            'CountDownSec=1\n'
            'HowToExit=1\n'
            'ForceExit=1\n')
# Long enough for the countdown to have opened twice over on an idle machine.
HOLD_S = 6
HANGING_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'hanging_file.py')
ALTERNATING_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                'alternating_file.py')


def arm(session):
    session.click_control(session.main_window, *RESERVE_BUTTON)


def usage_label(session):
    '''The text and the description of the usage label.'''
    window = session.accessible_window('Zelk', role='filler')
    for node in window.descendants():
        if node.role == 'label' and node.name not in ('%',):
            return node.name, node.description
    raise TestFailure('no usage label')


def countdown_open(session):
    return bool(session.windows('カウントダウン'))


def holds_until_it_stops(begin, end, shows, log_line, log_name, busy=None):
    '''begin(session) starts the activity before zelk starts; shows(text)
    says whether the label's description tells of it; end(session) stops
    it.'''
    def case():
        with Session(ini=SETTINGS, busy=busy) as session:
            begin(session)
            session.start()
            arm(session)
            wait_for(lambda: shows(usage_label(session)[1]), 15,
                     'the usage label to say what holds the count')
            check(stays_false(lambda: countdown_open(session), HOLD_S),
                  'the countdown opened while the machine was at work')
            check(session.logind.exit_calls() == [],
                  f'an exit request while the machine was at work: {session.logind.calls()}')
            # The input is asked only by the tick that would complete the
            # count: the label tells of it from that tick on, not at every one.
            wait_for(lambda: shows(usage_label(session)[1]), 3,
                     'the label to say why again')
            end(session)
            session.window('カウントダウン', timeout=15)
            check(session.wait_for_end(15) == 0, 'zelk did not end cleanly')
            exit_calls = session.logind.exit_calls()
            check(exit_calls == [('PowerOffWithFlags', [FORCED])],
                  f'not one forced shutdown: {session.logind.calls()}')
            output = session.output()
            check(output.count('waiting: ' + log_line) == 1,
                  f'not one line on what held the count: {output}')
            check(f'no longer waiting for {log_name}' in output,
                  f'no line on its end: {output}')
    return case


def set_network(rate):
    def step(session):
        session.proc.network_bytes_per_s = rate
    return step


def set_disk(rate):
    def step(session):
        session.proc.disk_bytes_per_s = rate
    return step


def idle_processors(count):
    def step(session):
        session.proc.set_busy([0.0] * count)
    return step


def set_dirtied(rate):
    def step(session):
        session.proc.dirtied_bytes_per_s = rate
    return step


def shows_rate(label):
    return lambda text: text.startswith(label + ' ') and text.endswith('MB/s')


class VideoPlayer:
    '''A video player's block lock on idle and sleep, on the fake logind.'''

    def __init__(self):
        self.lock = None

    def begin(self, session):
        self.lock = session.logind.take_block_lock('Videos', 'Playing video', what='idle:sleep')

    def end(self, session):
        session.logind.release_lock(self.lock)


class RemoteUser:
    '''Alice, logged in over SSH, then logging out.'''

    def __init__(self):
        self.session = None

    def begin(self, session):
        self.session = session.logind.add_remote_session('c7', 1001, 'alice')

    def end(self, _session):
        self.session.Set('org.freedesktop.login1.Session', 'State', 'closing',
                         dbus_interface='org.freedesktop.DBus.Properties')


class MouseMover:
    '''Someone reading and moving the mouse every half second.'''

    def __init__(self):
        self._stop = threading.Event()
        self._thread = None

    def begin(self, session):
        def move():
            x = 400
            while not self._stop.wait(0.5):
                x = 800 - x
                subprocess.run(['xdotool', 'mousemove', str(x), '600'], env=session.env,
                               check=False, capture_output=True)
        self._thread = threading.Thread(target=move, daemon=True)
        self._thread.start()

    def end(self, _session):
        self._stop.set()
        self._thread.join()


def main_thread_gone(pid):
    '''Whether the process has ended, or all but a thread that the kernel
    holds: one waiting for a FUSE server that does not answer cannot be ended
    by anyone, and keeps the rest of the process from being reaped.'''
    try:
        with open(f'/proc/{pid}/stat', encoding='ascii') as stat:
            return stat.read().rsplit(')', 1)[1].split()[0] in ('Z', 'X')
    except FileNotFoundError:
        return True


def hung_proc_stat():
    '''/proc/stat stops answering: every tick has no reading ("–", nothing
    counted), the window answers input, and SIGTERM closes the window and
    saves the settings within a second. The worker thread that waits for the
    file ends only when the file answers again.'''
    if not os.path.exists('/dev/fuse'):
        print('SKIP hung_proc_stat: no /dev/fuse on this machine')
        sys.exit(77)
    with Session(ini=SETTINGS) as session:
        mount_point = os.path.join(session.root, 'fuse')
        flag = os.path.join(session.root, 'hang')
        os.mkdir(mount_point)
        server = subprocess.Popen(['/usr/bin/python3', HANGING_FILE, session.proc.paths['stat'],
                                   flag, mount_point], preexec_fn=_die_with_parent,
                                  stdin=subprocess.DEVNULL)
        try:
            wait_for(lambda: os.path.exists(os.path.join(mount_point, 'stat')), 10,
                     'the FUSE file')
            session.start(proc_stat=os.path.join(mount_point, 'stat'))
            arm(session)
            wait_for(lambda: usage_label(session)[0] == '0', 10, 'a first reading')
            open(flag, 'w').close()
            wait_for(lambda: usage_label(session) == ('–', '計測が間に合いません'), 10,
                     'the ticks without a reading')
            check(session.answer_time() < 1, 'the window does not answer')
            check(stays_false(lambda: countdown_open(session), HOLD_S),
                  'the countdown opened without a reading')
            check(session.logind.exit_calls() == [], 'an exit request without a reading')
            check(session.answer_time() < 1, 'the window does not answer')

            started = time.monotonic()
            session.zelk.send_signal(signal.SIGTERM)
            wait_for(lambda: main_thread_gone(session.zelk.pid), 1,
                     'zelk to end but for the thread the file holds', interval=0.01)
            took = time.monotonic() - started
            check(not session.windows('Zelk'), 'the window still shows')
            # The file lacks the position, which the save adds.
            check('[MainWindow]' in session.read_ini().decode().splitlines(),
                  'the settings were not saved')
            print(f'ended {took:.2f} s after SIGTERM')
            os.remove(flag)
            check(session.wait_for_end(10) == 0, 'zelk did not end cleanly')
            check('waiting: the readings did not come in time' in session.output(),
                  'nothing on the system log about the readings')
        finally:
            if os.path.exists(flag):
                os.remove(flag)
            subprocess.run(['umount', '--lazy', mount_point], check=False, capture_output=True)
            server.terminate()
            try:
                server.wait(5)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()


def skip_without_fuse(case):
    if not os.path.exists('/dev/fuse'):
        print(f'SKIP {case}: no /dev/fuse on this machine')
        sys.exit(77)


class AlternatingStandIn:
    '''A FUSE file that zelk reads in place of one of the session's
    stand-ins (by its name in ProcStandIns.paths), changed at every other
    read as alternating_file.py's arguments say.'''

    def __init__(self, session, name, *change):
        self._session = session
        self._mount_point = os.path.join(session.root, 'fuse-' + name)
        os.mkdir(self._mount_point)
        self._server = subprocess.Popen(
            ['/usr/bin/python3', ALTERNATING_FILE, session.proc.paths[name], self._mount_point,
             *change], preexec_fn=_die_with_parent, stdin=subprocess.DEVNULL)
        path = os.path.join(self._mount_point, 'file')
        wait_for(lambda: os.path.exists(path), 10, 'the FUSE file')
        session.stand_ins[name] = path

    def close(self):
        subprocess.run(['umount', '--lazy', self._mount_point], check=False, capture_output=True)
        self._server.terminate()
        try:
            self._server.wait(5)
        except subprocess.TimeoutExpired:
            self._server.kill()
            self._server.wait()


def holds_by_turns(name, change, log_line, begin):
    '''begin(session) sets the work going on the stand-ins; the stand-in
    `name` is served changed at every other read (change: the arguments of
    alternating_file.py). No reading is counted while that goes on, and the
    log says once which device came or went (log_line; None: no device
    did).'''
    def case():
        skip_without_fuse(name)
        with Session(ini=SETTINGS) as session:
            begin(session)
            stand_in = AlternatingStandIn(session, name, *change)
            try:
                session.start()
                arm(session)
                check(stays_false(lambda: countdown_open(session), HOLD_S),
                      'the countdown opened while every other reading changed')
                calls = session.logind.calls()
                check(session.logind.exit_calls() == [],
                      f'an exit request while every other reading changed: {calls}')
                session.zelk.send_signal(signal.SIGTERM)
                check(session.wait_for_end(10) == 0, 'zelk did not end cleanly')
                output = session.output()
                check(log_line is None or output.count(log_line) == 1,
                      f'not one line on the device that came and went: {output}')
            finally:
                stand_in.close()
    return case


class GapMover:
    '''A logind that answers ListInhibitors slowly at every other tick
    (within the tick's time), and someone who moves the mouse while zelk
    waits for that answer: after the X server told the idle time, before
    the tick's readings are all in. Zelk asks for the locks only after
    logind told of a change, so this logind tells of one with each answer.'''

    SLOW_S = 0.35

    def __init__(self):
        self._stop = threading.Event()
        self._thread = None

    def begin(self, session):
        flag = os.path.join(session.root, 'logind-is-slow')
        code = ('import os, time\n'
                'self.zelk_lists = getattr(self, "zelk_lists", 0) + 1\n'
                'if self.zelk_lists % 2 == 0:\n'
                f'    open({flag!r}, "w").close()\n'
                f'    time.sleep({self.SLOW_S})\n'
                f'    os.remove({flag!r})\n'
                'self.UpdateProperties("org.freedesktop.login1.Manager", '
                '{"BlockInhibited": ""})\n'
                'ret = []\n')
        session.logind.logind.AddMethod('org.freedesktop.login1.Manager', 'ListInhibitors', '',
                                        'a(ssssuu)', code, dbus_interface=MOCK)

        def move():
            x = 400
            while not self._stop.is_set():
                if not os.path.exists(flag):
                    time.sleep(0.01)
                    continue
                # The X server was asked just after logind: let it answer first.
                time.sleep(0.05)
                x = 800 - x
                subprocess.run(['xdotool', 'mousemove', str(x), '600'], env=session.env,
                               check=False, capture_output=True)
                while os.path.exists(flag) and not self._stop.is_set():
                    time.sleep(0.01)
        self._thread = threading.Thread(target=move, daemon=True)
        self._thread.start()

    def end(self, _session):
        self._stop.set()
        self._thread.join()


# Two idle ticks of 2 s open the countdown: input seen at every other tick
# holds it.
SLOW_TICK_SETTINGS = SETTINGS.replace('IntervalSec=1', 'IntervalSec=2').replace(
    'StartExitSec=2', 'StartExitSec=3')


def input_while_logind_is_slow_holds():
    '''The mouse moves only while zelk waits for a slow logind: each move
    is seen at the next tick, which holds the count; once it stops, the
    countdown runs out.'''
    mover = GapMover()
    with Session(ini=SLOW_TICK_SETTINGS) as session:
        mover.begin(session)
        try:
            session.start()
            arm(session)
            check(stays_false(lambda: countdown_open(session), 2 * HOLD_S),
                  'the countdown opened while the mouse moved')
            check(session.logind.exit_calls() == [],
                  f'an exit request while the mouse moved: {session.logind.calls()}')
        finally:
            mover.end(session)
        session.window('カウントダウン', timeout=15)
        check(session.wait_for_end(15) == 0, 'zelk did not end cleanly')
        check(session.logind.exit_calls() == [('PowerOffWithFlags', [FORCED])],
              f'not one forced shutdown: {session.logind.calls()}')
        check('waiting: keyboard or mouse input' in session.output(),
              f'the input was not seen: {session.output()}')


def busy_processor(session):
    session.proc.set_busy([1.0] + [0.0] * 7)


VIDEO_PLAYER = VideoPlayer()
REMOTE_USER = RemoteUser()
MOUSE = MouseMover()

CASES = {
    'download_holds': holds_until_it_stops(set_network(2_000_000), set_network(0),
                                           shows_rate('ネットワーク'), 'network ', 'network'),
    'usb_copy_holds': holds_until_it_stops(set_disk(20_000_000), set_disk(0),
                                           shows_rate('ディスク'), 'disk ', 'disk'),
    'spread_load_holds': holds_until_it_stops(
        lambda session: None, idle_processors(16),
        lambda text: text.startswith('CPU 合計 ') and text.endswith(' コア分'), 'processors ',
        'processor', busy=[0.14] * 16),
    'video_lock_holds': holds_until_it_stops(
        VIDEO_PLAYER.begin, VIDEO_PLAYER.end,
        lambda text: text == 'アプリが停止を抑制中: Videos (Playing video)',
        'an application asks to stay on (systemd-logind): Videos (Playing video)', 'inhibitor'),
    'remote_login_holds': holds_until_it_stops(
        REMOTE_USER.begin, REMOTE_USER.end, lambda text: text == 'リモートログイン: alice',
        'remote login of alice', 'remote login'),
    'mouse_holds': holds_until_it_stops(MOUSE.begin, MOUSE.end,
                                        lambda text: text == 'キーボード・マウス操作',
                                        'keyboard or mouse input', 'user input'),
    'hung_proc_stat': hung_proc_stat,
    'input_while_logind_is_slow_holds': input_while_logind_is_slow_holds,
    # A program writing 5 MB/s into a file through the page cache: the disks
    # see nothing of it yet.
    'page_cache_writer_holds': holds_until_it_stops(set_dirtied(5_000_000), set_dirtied(0),
                                                    shows_rate('ディスク'), 'disk ', 'disk'),
    'tunnel_by_turns': holds_by_turns(
        'net-dev', ('rename', 'eth0', 'tun0', 'tun1'),
        'network: device tun1 appeared, tun0 went away; this reading is not counted',
        set_network(2_000_000)),
    'busy_interface_by_turns': holds_by_turns(
        'net-dev', ('drop', 'eth0:'),
        'network: device eth0 went away; this reading is not counted', set_network(2_000_000)),
    'disk_by_turns': holds_by_turns(
        'diskstats', ('rename', 'sda', 'sdb', 'sdc'),
        'disk: device sdc appeared, sdb went away; this reading is not counted',
        set_disk(51_000_000)),
    # Every other read of /proc/diskstats ends before the last line's break,
    # on an idle machine: half the readings are no readings.
    'cut_read_by_turns': holds_by_turns('diskstats', ('cut', '1'), None, lambda session: None),
    'busy_processor_by_turns': holds_by_turns(
        'stat', ('drop', 'cpu0 '), 'processor: cpu0 went away; this reading is not counted',
        busy_processor),
}

if __name__ == '__main__':
    run_cases(CASES)
