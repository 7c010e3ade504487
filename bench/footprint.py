# SPDX-License-Identifier: GPL-3.0-or-later
'''The measuring half of bench/footprint.sh, which builds what it needs and
starts this under tests/support/with-fake-logind; see there for the figures.

Every program runs on an Xvfb and a session bus of its own; its session bus
and the shared system bus (the fake logind's) are watched with dbus-monitor.
Zelk and the sampler prototype run in a mount namespace of their own where
/proc/stat, /proc/net/dev, /proc/diskstats and /proc/vmstat are stand-ins
(tests/e2e's ProcStandIns): a desktop whose figure moves, a few percent of
load changing every second. The fake logind has 20 sessions and 5 locks, as
a desktop's: none of them holds the count.

Each round starts every program afresh, arms the armed ones, and measures
one window of CPU_WINDOW_SECONDS while the figure moves, then STILL_TICKS
ticks in which nothing changes (the figure steady, a steady download holding
the armed count, so that nothing shown moves).
'''

import collections
import math
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import random
import threading
import time

import dbus

BENCH_DIR = os.path.dirname(os.path.realpath(__file__))
SOURCE_DIR = os.path.dirname(BENCH_DIR)
sys.path.insert(0, os.path.join(SOURCE_DIR, 'tests', 'e2e'))
# pylint: disable=wrong-import-position
import zelk_e2e  # noqa: E402

SESSION_BUS_CONFIG = os.path.join(SOURCE_DIR, 'tests', 'support', 'fake-session-bus.conf')
ZELK_SERVICE = 'io.github.zelk.Zelk'
ZELK_PATH = '/io/github/zelk/Zelk/Reservation'
ZELK_INTERFACE = 'io.github.zelk.Zelk1'
TICK_S = 3  # Zelk's IntervalSec at its default: "per tick" is per 3 seconds
PROCESSORS = 8
SESSIONS = 20
# What a GNOME desktop holds: delay locks on sleep and block locks on keys,
# none of which holds Zelk's count.
LOCKS = (
    ('sleep', 'NetworkManager', 'NetworkManager needs to turn off networks', 'delay'),
    ('sleep', 'UPower', 'Pause device polling', 'delay'),
    ('sleep', 'ModemManager', 'ModemManager needs to reset devices', 'delay'),
    ('sleep', 'GNOME Shell', 'GNOME needs to lock the screen', 'delay'),
    ('handle-power-key:handle-suspend-key:handle-hibernate-key', 'GNOME Settings Daemon',
     'GNOME handles these keys', 'block'),
)
# The still ticks' steady download, above the armed Zelk's 50 KB/s.
STILL_NETWORK_BYTES_PER_S = 200_000
# The peers armed with their own inactivity trigger: KShutdown logs out
# after 600 minutes without input, far beyond any run.
KSHUTDOWN_ARMED = ('/usr/bin/kshutdown', '--logout', '--inactivity', '600')


def setting(name, default, quick):
    value = os.environ.get(name)
    if value:
        return int(value)
    return quick if os.environ.get('QUICK') else default


ROUNDS = setting('ROUNDS', 5, 1)
WINDOW_S = setting('CPU_WINDOW_SECONDS', 60, 30)
STILL_TICKS = setting('STILL_TICKS', 5, 2)
STARTUP_RUNS = setting('RUNS', 11, 1)


def log(message):
    sys.stderr.write(f'footprint: {message}\n')
    sys.stderr.flush()


def die_with_parent():
    zelk_e2e._die_with_parent()  # pylint: disable=protected-access


class MovingDesktop:
    '''The stand-ins for /proc and a fake logind as busy as a desktop's.
    Moving: the processors busy a few percent, drawn anew every second, so
    that the figure moves; still: every processor 3 % busy (the figure
    stays) and a steady download.'''

    def __init__(self, folder):
        self.proc = zelk_e2e.ProcStandIns(folder, busy=[0.03] * PROCESSORS,
                                          processors=PROCESSORS)
        self._still = threading.Event()
        self._stop = threading.Event()
        self._random = random.Random(30)
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()
        self._logind = zelk_e2e.FakeLogind()
        for number in range(SESSIONS):
            uid = 1000 + number
            self._logind.logind.AddSession(f'c{number + 1}', 'seat0', dbus.UInt32(uid),
                                           f'user{uid}', number == 0,
                                           dbus_interface=zelk_e2e.MOCK)
        # A lock lasts while its descriptor is open.
        self._locks = [self._logind.logind.Inhibit(what, who, why, mode,
                                                   dbus_interface=zelk_e2e.MANAGER).take()
                       for what, who, why, mode in LOCKS]

    def _run(self):
        while not self._stop.wait(1.0):
            if self._still.is_set():
                self.proc.set_busy([0.03] * PROCESSORS)
                self.proc.network_bytes_per_s = STILL_NETWORK_BYTES_PER_S
            else:
                # One processor does most, as on a desktop: the busiest
                # share is the figure, which then moves from tick to tick.
                self.proc.set_busy([self._random.uniform(0.02, 0.12)] +
                                   [self._random.uniform(0.005, 0.03)
                                    for _ in range(PROCESSORS - 1)])
                self.proc.network_bytes_per_s = 0

    def still(self, still):
        if still:
            self._still.set()
        else:
            self._still.clear()

    def wrap(self, tree, command):
        '''command in a mount namespace of its own whose /proc has the stand-ins.'''
        paths = self.proc.paths
        return ['unshare', '--mount', '--propagation', 'private', '--', 'sh', '-ec',
                zelk_e2e.PROC_TREE_SCRIPT, tree, paths['stat'], paths['diskstats'],
                paths['net-dev'], paths['vmstat'], *command]

    def close(self):
        self._stop.set()
        self._thread.join()
        self.proc.close()
        for lock in self._locks:
            os.close(lock)
        self._logind.close()


class Processes:
    '''Everything started here, ended by its own process group's id.'''

    def __init__(self):
        self._started = []

    def spawn(self, command, **options):
        options.setdefault('stdin', subprocess.DEVNULL)
        process = subprocess.Popen(command, start_new_session=True, preexec_fn=die_with_parent,
                                   **options)
        self._started.append(process)
        return process

    def stop_all(self):
        for process in reversed(self._started):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
        for process in reversed(self._started):
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        self._started = []


def read_line(fd):
    '''The first line written to fd (a pipe, closed here), or '' when none
    comes in 20 seconds. The whole line is read before the pipe is closed:
    Xvfb writes its display number in pieces, and one that finds the pipe
    closed ends.'''
    data = b''
    deadline = time.monotonic() + 20
    while b'\n' not in data and time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], max(0, deadline - time.monotonic()))
        chunk = os.read(fd, 4096) if ready else b''
        if not chunk:
            break
        data += chunk
    os.close(fd)
    return data.decode().split('\n')[0].strip() if b'\n' in data else ''


def start_display(processes, log_path=os.devnull):
    read_end, write_end = os.pipe()
    with open(log_path, 'wb') as output:
        process = processes.spawn(['Xvfb', '-displayfd', str(write_end), '-screen', '0',
                                   '1280x1024x24', '-dpi', '96', '-nolisten', 'tcp'],
                                  pass_fds=[write_end], stdout=output, stderr=output)
    os.close(write_end)
    number = read_line(read_end)
    if not number:
        raise RuntimeError('Xvfb did not start')
    return process, ':' + number


def start_session_bus(processes):
    '''A private session bus that activates nothing: no desktop service can
    start there.'''
    read_end, write_end = os.pipe()
    process = processes.spawn(['dbus-daemon', f'--config-file={SESSION_BUS_CONFIG}', '--nofork',
                               '--nopidfile', f'--print-address={write_end}'],
                              pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    address = read_line(read_end)
    if not address:
        raise RuntimeError('dbus-daemon did not start')
    return process, address


def start_monitor(processes, address, path):
    '''Every message on the bus at address, one line each (dbus-monitor's
    profile format: type, time, serial, sender, ...).'''
    with open(path, 'wb') as output:
        processes.spawn(['stdbuf', '-oL', 'dbus-monitor', '--address', address, '--profile'],
                        stdout=output, stderr=subprocess.DEVNULL)


def names_of_pids(address, pids):
    '''The unique names on the bus at address of connections of these
    processes, by process.'''
    names = {pid: set() for pid in pids}
    connection = dbus.bus.BusConnection(address)
    try:
        bus = connection.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus')
        for name in bus.ListNames(dbus_interface='org.freedesktop.DBus'):
            if not name.startswith(':'):
                continue
            try:
                pid = int(bus.GetConnectionUnixProcessID(name,
                                                         dbus_interface='org.freedesktop.DBus'))
            except dbus.exceptions.DBusException:
                continue
            if pid in names:
                names[pid].add(str(name))
    finally:
        connection.close()
    return names


def messages_sent(path, senders, begin, end):
    '''The messages the monitor at path saw from these senders between the
    two times, counted by kind and member ("mc ListSessions", "mr", ...).'''
    count = collections.Counter()
    with open(path, encoding='utf-8', errors='replace') as lines:
        for line in lines:
            fields = line.rstrip('\n').split('\t')
            if len(fields) < 4 or line.startswith('#'):
                continue
            if fields[3] in senders and begin <= float(fields[1]) < end:
                count[' '.join([fields[0]] + fields[7:8])] += 1
    return count


def task_figures(pid):
    '''Each thread's (name, processor ns, voluntary, forced switches), by id.'''
    threads = {}
    try:
        tids = os.listdir(f'/proc/{pid}/task')
    except FileNotFoundError:
        return threads
    for tid in tids:
        try:
            with open(f'/proc/{pid}/task/{tid}/comm', encoding='utf-8') as comm:
                name = comm.read().strip()
            with open(f'/proc/{pid}/task/{tid}/schedstat', encoding='utf-8') as schedstat:
                cpu_ns = int(schedstat.read().split()[0])
            voluntary = forced = 0
            with open(f'/proc/{pid}/task/{tid}/status', encoding='utf-8') as status:
                for line in status:
                    if line.startswith('voluntary_ctxt_switches:'):
                        voluntary = int(line.split()[1])
                    elif line.startswith('nonvoluntary_ctxt_switches:'):
                        forced = int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError, IndexError, ValueError):
            continue
        threads[tid] = (name, cpu_ns, voluntary, forced)
    return threads


def rss_kib(pid):
    with open(f'/proc/{pid}/status', encoding='utf-8') as status:
        for line in status:
            if line.startswith('VmRSS:'):
                return int(line.split()[1])
    return 0


def thread_times(pid, before, after):
    '''(label, processor ns) of each thread between two snapshots: "main"
    for the window's thread, the others by name (a QThread without one has
    the program's), numbered in the order they started when they share it.'''
    labels = {}
    times = []
    for tid in sorted(after, key=int):
        name, spent = after[tid][0], after[tid][1] - before.get(tid, (None, 0))[1]
        if int(tid) == pid:
            times.append(('main', spent))
            continue
        label = ''.join(c if c.isalnum() else '_' for c in name) or 'unnamed'
        labels[label] = labels.get(label, 0) + 1
        times.append((label if labels[label] == 1 else f'{label}_{labels[label]}', spent))
    return times


class Program:
    '''One program on a display and a session bus of its own.'''

    def __init__(self, name, command, in_namespace=False, folder=None, measured_bus=True):
        self.name = name
        self.command = command
        self.in_namespace = in_namespace
        self.folder = folder
        self.measured_bus = measured_bus
        self.process = None
        self.display_process = None
        self.bus_process = None
        self.bus = None
        self.monitor_path = None
        self.output_path = None

    def start(self, processes, desktop, work):
        self.display_process, display = start_display(
            processes, os.path.join(work, f'xvfb-{self.name}.txt'))
        self.bus_process, self.bus = start_session_bus(processes)
        self.monitor_path = os.path.join(work, f'monitor-{self.name}.txt')
        start_monitor(processes, self.bus, self.monitor_path)
        home = os.path.join(work, f'home-{self.name}')
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(os.path.join(home, 'runtime'), mode=0o700)
        env = dict(os.environ, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=self.bus, HOME=home,
                   XDG_RUNTIME_DIR=os.path.join(home, 'runtime'), QT_QPA_PLATFORM='xcb')
        for name in ('WAYLAND_DISPLAY', 'SESSION_MANAGER', 'XDG_SESSION_ID'):
            env.pop(name, None)
        command = self.command
        if self.in_namespace:
            command = desktop.wrap(os.path.join(work, f'proc-tree-{self.name}'), command)
        self.output_path = os.path.join(work, f'output-{self.name}.txt')
        with open(self.output_path, 'wb') as output:
            self.process = processes.spawn(command, env=env, cwd=self.folder or work,
                                           stdout=output, stderr=subprocess.STDOUT)

    def snapshot(self):
        with open(self.output_path, 'rb') as output:
            lines = output.read().count(b'\n')
        return {'threads': task_figures(self.process.pid), 'wall': time.time(), 'lines': lines,
                'display': task_figures(self.display_process.pid),
                'bus': task_figures(self.bus_process.pid)}


def per_minute(before, after, key, seconds):
    '''The processor time of one process's threads between two snapshots, in
    ms a minute (threads gone in between are left out).'''
    spent = sum(after[key][tid][1] - before[key].get(tid, (None, 0))[1] for tid in after[key])
    return spent / 1e6 * 60 / seconds


class Round:
    '''One start of every program, and what it measured: name -> value.'''

    def __init__(self, programs, desktop, work, system_bus):
        self.programs = programs
        self.desktop = desktop
        self.work = work
        self.system_bus = system_bus
        self.figures = {}
        self.units = {}
        self.cheaper_peer = None
        self.cheaper_peer_slept = False

    def note(self, name, value, unit):
        self.figures[name] = value
        self.units[name] = unit

    def run(self):
        processes = Processes()
        try:
            for program in self.programs.values():
                program.start(processes, self.desktop, self.work)
            self._arm_zelks()
            time.sleep(5)
            before = {name: program.snapshot() for name, program in self.programs.items()}
            time.sleep(WINDOW_S)
            after = {name: program.snapshot() for name, program in self.programs.items()}
            for program in self.programs.values():
                if program.process.poll() is not None:
                    raise RuntimeError(f'{program.name} ended during the window; see '
                                       f'{program.output_path}')
            for name, program in self.programs.items():
                self.note(f'{name}_rss', rss_kib(program.process.pid), 'KiB')
            self._note_processors(before, after)
            self._note_sampler(before, after)
            still_begin, still_end = self._still_ticks()
            self._note_bus(before, after, still_begin, still_end)
            self._check_armed_zelks()
        finally:
            processes.stop_all()
        for name, value in self.figures.items():
            log(f'  {name} {value:.3f} {self.units[name]}')
        self._note_ratios()

    def _zelks(self):
        return [name for name in self.programs if name.startswith('zelk')]

    def _armed_zelks(self):
        return [name for name in self._zelks() if name.endswith('_armed')]

    def _wait_for_service(self, name):
        program = self.programs[name]
        connection = dbus.bus.BusConnection(program.bus)
        try:
            zelk_e2e.wait_for(lambda: connection.name_has_owner(ZELK_SERVICE), 30,
                              f'{name} on its session bus')
        finally:
            connection.close()

    # Armed through the bus interface, as `zelk --arm` arms it.
    def _arm_zelks(self):
        for name in self._zelks():
            self._wait_for_service(name)
        for name in self._armed_zelks():
            connection = dbus.bus.BusConnection(self.programs[name].bus)
            try:
                zelk_e2e.wait_for(lambda c=connection: self._armed(c), 30, f'{name} to arm',
                                  interval=0.5)
            finally:
                connection.close()

    # Whether the reservation is armed; arms it if not (the name is owned a
    # moment before the reservation is served).
    @staticmethod
    def _armed(connection):
        try:
            reservation = connection.get_object(ZELK_SERVICE, ZELK_PATH, introspect=False)
            if reservation.Get(ZELK_INTERFACE, 'Armed', dbus_interface=dbus.PROPERTIES_IFACE):
                return True
            reservation.Arm(dbus_interface=ZELK_INTERFACE)
        except dbus.exceptions.DBusException:
            pass
        return False

    def _check_armed_zelks(self):
        for name in self._armed_zelks():
            with open(self.programs[name].output_path, encoding='utf-8', errors='replace') as out:
                if 'countdown' in out.read():
                    log(f'{name} reached its countdown: its figures are not those of an armed '
                        'wait')

    def _note_processors(self, before, after):
        for name in self.programs:
            self.note(f'{name}_cpu_per_minute',
                      per_minute(before[name], after[name], 'threads', WINDOW_S), 'ms')
            if not name.startswith('sampler'):
                self.note(f'{name}_xserver_cpu_per_minute',
                          per_minute(before[name], after[name], 'display', WINDOW_S), 'ms')
                self.note(f'{name}_session_bus_cpu_per_minute',
                          per_minute(before[name], after[name], 'bus', WINDOW_S), 'ms')
            ticks = WINDOW_S / TICK_S
            voluntary = forced = 0
            for tid, figures in after[name]['threads'].items():
                earlier = before[name]['threads'].get(tid, (None, 0, 0, 0))
                voluntary += figures[2] - earlier[2]
                forced += figures[3] - earlier[3]
            self.note(f'{name}_wakeups_per_tick', voluntary / ticks, 'switches')
            self.note(f'{name}_forced_switches_per_tick', forced / ticks, 'switches')
        for name in self._zelks():
            pid = self.programs[name].process.pid
            for label, spent in thread_times(pid, before[name]['threads'],
                                             after[name]['threads']):
                self.note(f'{name}_thread_{label}_cpu_per_minute', spent / 1e6 * 60 / WINDOW_S,
                          'ms')

    def _still_ticks(self):
        '''Nothing changes for STILL_TICKS ticks, after two ticks to settle.'''
        self.desktop.still(True)
        time.sleep(2 * TICK_S + 1.5)
        begin = time.time()
        time.sleep(STILL_TICKS * TICK_S)
        end = time.time()
        self.desktop.still(False)
        return begin, end

    def _note_bus(self, before, after, still_begin, still_end):
        pids = {program.process.pid: name for name, program in self.programs.items()}
        system_names = names_of_pids(self.system_bus['address'], pids)
        for name, program in self.programs.items():
            if not program.measured_bus:
                continue
            pid = program.process.pid
            session_names = names_of_pids(program.bus, [pid])[pid]
            begin, end = before[name]['wall'], after[name]['wall']
            minutes = (end - begin) / 60
            on_system = messages_sent(self.system_bus['monitor'], system_names[pid], begin, end)
            on_session = messages_sent(program.monitor_path, session_names, begin, end)
            self.note(f'{name}_system_bus_messages_per_minute', on_system.total() / minutes,
                      'messages')
            self.note(f'{name}_session_bus_messages_per_minute', on_session.total() / minutes,
                      'messages')
            still = (messages_sent(self.system_bus['monitor'], system_names[pid], still_begin,
                                   still_end) +
                     messages_sent(program.monitor_path, session_names, still_begin, still_end))
            self.note(f'{name}_bus_messages_unchanged_tick', still.total() / STILL_TICKS,
                      'messages')
            if still:
                log(f'  {name} sent in the still ticks: ' +
                    ', '.join(f'{kind} x{count}' for kind, count in sorted(still.items())))

    # Each line the prototype writes wakes the window process.
    def _note_sampler(self, before, after):
        if 'sampler_process' in self.programs:
            lines = after['sampler_process']['lines'] - before['sampler_process']['lines']
            self.note('sampler_process_window_wakes_per_minute', lines * 60 / WINDOW_S,
                      'wakes')

    def _note_ratios(self):
        f = self.figures

        def ratio(name, part, whole):
            self.note(name, part / whole if whole else math.inf, 'x')

        # A peer that slept through the whole window (KShutdown disarmed sets
        # no timer) gives no ratio: the cheaper peer is the cheaper of those
        # that woke at all, and the ratios to each peer are there besides.
        peers = [peer for peer in ('kshutdown', 'qshutdown') if f[f'{peer}_cpu_per_minute'] > 0]
        self.cheaper_peer_slept = len(peers) < 2
        self.cheaper_peer = min(peers or ['qshutdown'],
                                key=lambda peer: f[f'{peer}_cpu_per_minute'])
        cheaper = f[f'{self.cheaper_peer}_cpu_per_minute']
        self.note('cheaper_peer_cpu_per_minute', cheaper, 'ms')
        for zelk in ('zelk', 'zelk_baseline'):
            for peer in ('kshutdown', 'qshutdown'):
                if zelk in self.programs:
                    ratio(f'{zelk}_disarmed_cpu_ratio_to_{peer}', f[f'{zelk}_cpu_per_minute'],
                          f[f'{peer}_cpu_per_minute'])
        for zelk in ('zelk', 'zelk_baseline'):
            if zelk not in self.programs:
                continue
            prefix = '' if zelk == 'zelk' else 'baseline_'
            ratio(f'{zelk}_disarmed_cpu_ratio_to_cheaper_peer', f[f'{zelk}_cpu_per_minute'],
                  cheaper)
            ratio(f'{zelk}_armed_cpu_ratio_to_cheaper_peer', f[f'{zelk}_armed_cpu_per_minute'],
                  cheaper)
            ratio(f'{zelk}_armed_cpu_ratio_to_kshutdown_armed',
                  f[f'{zelk}_armed_cpu_per_minute'], f['kshutdown_armed_cpu_per_minute'])
            self.note(f'{prefix}wakeups_per_armed_tick', f[f'{zelk}_armed_wakeups_per_tick'],
                      'switches')
            self.note(f'{prefix}forced_switches_per_armed_tick',
                      f[f'{zelk}_armed_forced_switches_per_tick'], 'switches')
            self.note(f'{prefix}bus_messages_unchanged_tick',
                      max(f[f'{zelk}_bus_messages_unchanged_tick'],
                          f[f'{zelk}_armed_bus_messages_unchanged_tick']), 'messages')
            ratio(f'{prefix}rss_ratio', f[f'{zelk}_rss'], f['bare_rss'])
            ratio(f'{prefix}rss_ratio_to_text', f[f'{zelk}_rss'], f['text_rss'])
        ratio('text_rss_ratio', f['text_rss'], f['bare_rss'])
        if 'sampler_process' in self.programs:
            ratio('sampler_process_cpu_ratio_to_cheaper_peer',
                  f['sampler_process_cpu_per_minute'], cheaper)


def startup_times(programs, work):
    '''Start-ups to a mapped window, one program at a time on one display,
    taking turns so that other load on the machine falls on all alike; xev
    on the root window reports each mapping and costs the programs
    nothing.'''
    processes = Processes()
    times = {name: [] for name in programs}
    try:
        _, display = start_display(processes)
        _, bus = start_session_bus(processes)
        env = dict(os.environ, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=bus,
                   HOME=os.path.join(work, 'home-startup'), QT_QPA_PLATFORM='xcb')
        os.makedirs(env['HOME'], exist_ok=True)
        xev = processes.spawn(['stdbuf', '-oL', 'xev', '-root', '-event', 'substructure'],
                              env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        time.sleep(0.3)
        pending = b''
        for _ in range(STARTUP_RUNS):
            for name, (command, folder) in programs.items():
                if folder:
                    for leftover in ('zelk.ini',):
                        if os.path.exists(os.path.join(folder, leftover)):
                            os.remove(os.path.join(folder, leftover))
                begin = time.monotonic()
                program = subprocess.Popen(command, env=env, cwd=folder or work,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                           start_new_session=True, preexec_fn=die_with_parent)
                try:
                    while b'MapNotify' not in pending:
                        ready, _, _ = select.select([xev.stdout], [], [], 10)
                        if not ready:
                            raise RuntimeError(f'no window from {name}')
                        pending += os.read(xev.stdout.fileno(), 65536)
                    pending = b''
                    times[name].append((time.monotonic() - begin) * 1000)
                    time.sleep(0.3)
                finally:
                    os.killpg(program.pid, signal.SIGTERM)
                    program.wait()
    finally:
        processes.stop_all()
    return times


def median_line(name, values, unit):
    decimals = 2 if unit == 'x' else 1
    if unit in ('KiB', 'lines'):
        decimals = 0
    return (f'{name} {statistics.median(values):.{decimals}f} {unit}\n'
            f'{name}_min {min(values):.{decimals}f} {unit}\n'
            f'{name}_max {max(values):.{decimals}f} {unit}')


GOALS = (
    ('zelk_disarmed_cpu_ratio_to_cheaper_peer', 2.0),
    ('zelk_armed_cpu_ratio_to_kshutdown_armed', 1.0),
    ('wakeups_per_armed_tick', 2.0),
    ('bus_messages_unchanged_tick', 0.0),
    ('rss_ratio', 1.05),
)


def main():
    build = os.path.abspath(sys.argv[1])
    zelk_e2e.require_fake_system_bus()
    if os.geteuid() != 0:
        sys.exit('footprint: the stand-ins for /proc need a mount namespace, which needs root')
    work = tempfile.mkdtemp(prefix='zelk-footprint-')
    processes = Processes()
    desktop = None
    try:
        log(f'{ROUNDS} rounds of {WINDOW_S} s and {STILL_TICKS} still ticks; work in {work}')
        zelks = {'zelk': os.path.join(build, 'app', 'zelk')}
        if os.environ.get('BASELINE_ZELK'):
            zelks['zelk_baseline'] = os.environ['BASELINE_ZELK']
        programs = {}
        bare = os.path.join(work, 'bare_window')
        shutil.copy(os.path.join(build, 'bench', 'bare_window'), bare)
        programs['bare'] = Program('bare', [bare], measured_bus=False)
        programs['text'] = Program('text', [bare, 'CPU使用率'], measured_bus=False)
        programs['wake'] = Program('wake', [bare, '--wake'], measured_bus=False)
        startup = {'bare': ([bare], None), 'text': ([bare, 'CPU使用率'], None)}
        for zelk, binary in zelks.items():
            for name, ini in ((zelk, DISARMED_INI), (f'{zelk}_armed', ARMED_INI),
                              (f'{zelk}_startup', None)):
                # Zelk keeps its files beside itself: a copy in a folder of
                # its own for each run of it.
                folder = os.path.join(work, name)
                os.mkdir(folder)
                shutil.copy(binary, os.path.join(folder, 'zelk'))
                if ini is None:
                    startup[zelk] = ([os.path.join(folder, 'zelk')], folder)
                    continue
                with open(os.path.join(folder, 'zelk.ini'), 'w', encoding='utf-8') as file:
                    file.write(ini)
                programs[name] = Program(name, [os.path.join(folder, 'zelk')],
                                         in_namespace=True, folder=folder)
        programs['kshutdown'] = Program('kshutdown', ['/usr/bin/kshutdown'])
        programs['kshutdown_armed'] = Program('kshutdown_armed', list(KSHUTDOWN_ARMED))
        programs['qshutdown'] = Program('qshutdown', ['/usr/bin/qshutdown'])
        programs['sampler_process'] = Program(
            'sampler_process', [os.path.join(build, 'bench', 'sampler_process'), '--armed',
                                '--start-exit-sec', '1000000000'],
            in_namespace=True, measured_bus=False)

        startup_lines = []
        if STARTUP_RUNS > 0:
            log('start-ups')
            startup_lines = [median_line(f'{name}_startup', values, 'ms')
                             for name, values in startup_times(startup, work).items()]

        desktop = MovingDesktop(work)
        system_bus = {'address': os.environ['ZELK_FAKE_LOGIND_BUS'],
                      'monitor': os.path.join(work, 'monitor-system.txt')}
        start_monitor(processes, system_bus['address'], system_bus['monitor'])
        rounds = []
        for number in range(ROUNDS):
            log(f'round {number + 1} of {ROUNDS}')
            current = Round(programs, desktop, work, system_bus)
            current.run()
            rounds.append(current)
        print('\n'.join(startup_lines))
        for name in rounds[0].figures:
            values = [r.figures[name] for r in rounds if name in r.figures]
            print(median_line(name, values, rounds[0].units[name]))
        peers = [r.cheaper_peer for r in rounds]
        print('# the cheaper idle peer that woke at all: ' +
              ', '.join(f'{peer} in {peers.count(peer)} of {len(peers)} rounds'
                        for peer in sorted(set(peers))))
        for peer in ('kshutdown', 'qshutdown'):
            asleep = sum(1 for r in rounds if r.figures[f'{peer}_cpu_per_minute'] == 0)
            if asleep:
                print(f'# {peer} slept through the window in {asleep} of {len(rounds)} rounds')
        asleep = [r for r in rounds if r.cheaper_peer_slept]
        for name, goal in GOALS:
            value = statistics.median(r.figures[name] for r in rounds)
            verdict = 'met' if value <= goal else 'not met'
            if asleep and 'cheaper_peer' in name:
                verdict = ('not told: an idle peer slept through the window (it wakes about '
                           'once a minute); give CPU_WINDOW_SECONDS of 60 or more')
            print(f'# goal {name} <= {goal}: {verdict}')
    except BaseException:
        log(f'failed: what the programs wrote and the bus logs stay in {work}')
        work = None
        raise
    else:
        if os.environ.get('KEEP_WORK'):
            log(f'what the programs wrote and the bus logs stay in {work}')
            work = None
    finally:
        if desktop is not None:
            desktop.close()
        processes.stop_all()
        if work is not None:
            shutil.rmtree(work, ignore_errors=True)


# The disarmed Zelk as it starts; the armed one with every activity condition
# on (the defaults, written out so that a change of them shows here) and its
# countdown out of reach.
DISARMED_INI = ''
ARMED_INI = ('[Option]\nStartExitSec=1000000000\n'
             '[Activity]\nNetworkKBps=50\nDiskKBps=1000\nInhibitors=1\nRemoteLogins=1\n'
             'UserInput=1\n')

if __name__ == '__main__':
    main()
