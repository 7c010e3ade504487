# SPDX-License-Identifier: GPL-3.0-or-later
'''Drives the real zelk program from outside, as a person at the machine would.

Each test gets a session of its own (Session, a context manager):
  - a temporary folder that holds the application folder (a copy of zelk,
    with zelk.ini and, if asked, zelkmsg.ini beside it), the home and the
    runtime folders of every process started here;
  - an Xvfb display at 96 DPI on a display number that Xvfb picks, so that
    tests can run side by side, with openbox as the window manager;
  - a private session bus with the AT-SPI accessibility bus on it, through
    which the test reads the texts of Zelk's windows;
  - zelk itself, whose system bus is the private bus of with-fake-logind,
    in a mount namespace of its own where /proc/stat, /proc/net/dev,
    /proc/diskstats and /proc/vmstat are stand-ins that the test moves on (ProcStandIns: an
    idle machine unless the test says otherwise), so that the load of the
    machine that runs the tests never decides what zelk sees. Making the
    namespace needs root, as the test suite runs.

Tests find windows by title with xdotool, click at the places the layout
gives in twips (15 twips to a pixel at 96 DPI) relative to a window's client
area, press keys, and read the calls that reached the fake logind.

Run every test under tests/support/with-fake-logind. The harness refuses to
start anything unless DBUS_SYSTEM_BUS_ADDRESS is that wrapper's private bus:
a mistake here could shut the machine down.

Environment: ZELK_E2E_BINARY, the zelk program to copy; ZELK_E2E_SOURCE_DIR,
the source tree (fixtures, examples).
'''

import ctypes
import os
import re
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import dbus

TWIPS_PER_PIXEL = 15  # at 96 DPI
LOGIND_PATH = '/org/freedesktop/login1'
LOGIND_NAME = 'org.freedesktop.login1'
MANAGER = 'org.freedesktop.login1.Manager'
MOCK = 'org.freedesktop.DBus.Mock'
ACCESSIBLE = 'org.a11y.atspi.Accessible'
WELL_KNOWN_SYSTEM_BUS_SOCKETS = ('/run/dbus/system_bus_socket', '/var/run/dbus/system_bus_socket')
# The exit requests Zelk can make; none may ever reach a real logind.
EXIT_METHODS = ('PowerOff', 'PowerOffWithFlags', 'Reboot', 'RebootWithFlags', 'TerminateSession')
# How long a call on the accessibility bus may take.
A11Y_CALL_TIMEOUT_S = 5
PR_SET_PDEATHSIG = 1
# Flags of the ...WithFlags methods: an unforced request asks logind to honour
# block locks even for root.
FORCED = 0
UNFORCED = 1


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def require_fake_system_bus():
    '''Stops the test run at once unless the system bus is the private bus.'''
    address = os.environ.get('DBUS_SYSTEM_BUS_ADDRESS', '')
    marker = os.environ.get('ZELK_FAKE_LOGIND_BUS', '')
    problem = None
    if not marker:
        problem = 'ZELK_FAKE_LOGIND_BUS is not set: not running under with-fake-logind'
    elif address != marker:
        problem = f'DBUS_SYSTEM_BUS_ADDRESS is {address!r}, not the private bus {marker!r}'
    elif any(socket in address for socket in WELL_KNOWN_SYSTEM_BUS_SOCKETS):
        problem = f'{address!r} is the real system bus'
    else:
        connection = dbus.bus.BusConnection(address)
        bus_id = str(connection.call_blocking('org.freedesktop.DBus', '/org/freedesktop/DBus',
                                              'org.freedesktop.DBus', 'GetId', '', []))
        connection.close()
        if bus_id != os.environ.get('ZELK_FAKE_LOGIND_BUS_ID'):
            problem = f'the bus at {address!r} is not the private bus of with-fake-logind'
    if problem:
        sys.stderr.write('\n' + '!' * 72 + '\nREFUSING TO RUN: ' + problem +
                         '\nZelk would send its exit request to the real logind.\n' + '!' * 72 +
                         '\n')
        sys.exit(99)


def require_fake_session_bus():
    '''The address of the private session bus of with-fake-logind; stops the
    test run at once unless that is the bus the address leads to.'''
    address = os.environ.get('ZELK_FAKE_SESSION_BUS', '')
    bus_id = ''
    if address:
        connection = dbus.bus.BusConnection(address)
        bus_id = str(connection.call_blocking('org.freedesktop.DBus', '/org/freedesktop/DBus',
                                              'org.freedesktop.DBus', 'GetId', '', []))
        connection.close()
    if not bus_id or bus_id != os.environ.get('ZELK_FAKE_SESSION_BUS_ID'):
        sys.stderr.write(f'\nREFUSING TO RUN: {address!r} is not the private session bus of '
                         'with-fake-logind.\n')
        sys.exit(99)
    return address


def wait_for(predicate, timeout, what, interval=0.05):
    '''The first true value of predicate(), or a failure after timeout seconds.'''
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure(f'timed out after {timeout} s waiting for {what}')
        time.sleep(interval)


def stays_false(predicate, seconds, interval=0.1):
    '''Whether predicate() stays false for the whole time.'''
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return False
        time.sleep(interval)
    return True


def _die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def source_path(*parts):
    return os.path.join(os.environ['ZELK_E2E_SOURCE_DIR'], *parts)


SLEEP_QUESTIONS = ('CanSuspend', 'CanHibernate')


class FakeLogind:
    '''The fake logind of with-fake-logind, reached at the wrapper's own address.'''

    def __init__(self):
        self.bus = dbus.bus.BusConnection(os.environ['ZELK_FAKE_LOGIND_BUS'])
        self.logind = self.bus.get_object(LOGIND_NAME, LOGIND_PATH)
        self._locks = []

    def all_calls(self):
        '''The calls made so far, as (method, [arguments]).'''
        return [(str(method), [int(a) if isinstance(a, (dbus.UInt64, dbus.Boolean)) else a
                               for a in arguments])
                for _time, method, arguments in self.logind.GetCalls(dbus_interface=MOCK)]

    def calls(self):
        '''The calls made so far, without the questions whether the machine
        may sleep, which Zelk asks whenever its menu or setup dialog opens
        and which change nothing.'''
        return [call for call in self.all_calls() if call[0] not in SLEEP_QUESTIONS]

    def clear_calls(self):
        self.logind.ClearCalls(dbus_interface=MOCK)

    def exit_calls(self):
        return [call for call in self.calls() if call[0] in EXIT_METHODS]

    def take_block_lock(self, who, why, what='shutdown'):
        '''Holds a block lock, as another application would, until
        release_lock or close; returns it.'''
        descriptor = self.logind.Inhibit(what, who, why, 'block', dbus_interface=MANAGER)
        lock = descriptor.take()
        self._locks.append(lock)
        return lock

    def release_lock(self, lock):
        self._locks.remove(lock)
        os.close(lock)

    def add_remote_session(self, session_id, uid, user):
        '''A session logged in from elsewhere (SSH), online; returns its object.'''
        path = self.logind.AddSession(session_id, 'seat0', dbus.UInt32(uid), user, False,
                                      dbus_interface=MOCK)
        remote = self.bus.get_object(LOGIND_NAME, path)
        remote.Set('org.freedesktop.login1.Session', 'Remote', True,
                   dbus_interface=dbus.PROPERTIES_IFACE)
        return remote

    def fail(self, method, signature, error_name, message):
        '''Makes a manager method answer with a D-Bus error.'''
        code = (f'raise dbus.exceptions.DBusException({message!r}, name={error_name!r})')
        self.logind.AddMethod(MANAGER, method, signature, '', code, dbus_interface=MOCK)

    def hang(self, method, signature, seconds):
        '''Makes a manager method answer only after this many seconds; the
        whole fake is busy meanwhile.'''
        self.logind.AddMethod(MANAGER, method, signature, '', f'import time; time.sleep({seconds})',
                              dbus_interface=MOCK)

    def close(self):
        for descriptor in self._locks:
            os.close(descriptor)
        self.bus.close()


class Node:
    '''One object of an application's accessibility tree, read at one moment.'''

    def __init__(self, role, name, children, description=''):
        self.role = role
        self.name = name
        self.children = children
        self.description = description

    def descendants(self):
        for child in self.children:
            yield child
            yield from child.descendants()

    def texts(self, role):
        return [node.name for node in self.descendants() if node.role == role]


# Builds a /proc for the command in a mount namespace of its own: every
# entry of the real /proc, through links to a bind mount of it, except
# stat, diskstats, vmstat and net/dev, which lead to the stand-ins. /proc/net is a
# link into the process's own folder, which a bind mount cannot cover, so
# the whole /proc is covered instead. The command replaces the shell, so it
# keeps the shell's process, whose /proc entry is there.
PROC_TREE_SCRIPT = r'''
set -e
tree=$0 stat=$1 diskstats=$2 netdev=$3 vmstat=$4
shift 4
mkdir -p "$tree/real" "$tree/fake"
mount --rbind /proc "$tree/real"
mount -t tmpfs -o mode=755 zelk-proc "$tree/fake"
for entry in $(ls -A "$tree/real"); do ln -s "$tree/real/$entry" "$tree/fake/$entry"; done
rm "$tree/fake/stat" "$tree/fake/diskstats" "$tree/fake/vmstat" "$tree/fake/net"
ln -s "$stat" "$tree/fake/stat"
ln -s "$diskstats" "$tree/fake/diskstats"
ln -s "$vmstat" "$tree/fake/vmstat"
mkdir "$tree/fake/net"
for entry in $(ls -A "$tree/real/self/net"); do
    ln -s "$tree/real/self/net/$entry" "$tree/fake/net/$entry"
done
rm "$tree/fake/net/dev"
ln -s "$netdev" "$tree/fake/net/dev"
mount --rbind "$tree/fake" /proc
exec "$@"
'''

NET_HEADINGS = ('Inter-|   Receive                                                |  Transmit\n'
                ' face |bytes    packets errs drop fifo frame compressed multicast|bytes    '
                'packets errs drop fifo colls carrier compressed\n')


class ProcStandIns:
    '''/proc/stat, /proc/net/dev, /proc/diskstats and /proc/vmstat of a
    machine whose counters move on while it runs: every STEP_S each processor
    gains TICKS_PER_STEP clock ticks, user time in the share it is busy, idle
    time in the rest; eth0 and sda move the bytes a second they are set to,
    and programs write into files (nr_dirtied) the bytes a second set. Numbers
    of a fixed width keep each file's size, so that it can be rewritten in
    place: zelk keeps the files open.'''

    STEP_S = 0.1
    TICKS_PER_STEP = 10

    def __init__(self, folder, busy=None, processors=8):
        self._busy = list(busy) if busy is not None else [0.0] * processors
        self._steps = 0
        # Kept as fractions, so that a share such as 14 % adds up exactly.
        self._busy_ticks = [0.0] * len(self._busy)
        self._received = 0.0
        self._sectors_written = 0.0
        self._pages_dirtied = 0.0
        self.network_bytes_per_s = 0
        self.disk_bytes_per_s = 0
        self.dirtied_bytes_per_s = 0
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self.paths = {name: os.path.join(folder, name)
                      for name in ('stat', 'diskstats', 'net-dev', 'vmstat')}
        for path in self.paths.values():
            open(path, 'wb').close()
        self._write()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def set_busy(self, busy):
        '''The share each processor is busy from now on.'''
        with self._lock:
            self._busy = list(busy)

    def _stat(self):
        ticks = self._steps * self.TICKS_PER_STEP
        lines = []
        for cpu, busy_ticks in enumerate(self._busy_ticks):
            busy = int(busy_ticks)
            lines.append(f'cpu{cpu} {1000 + busy:015d} 0 500 {100000 + ticks - busy:015d} '
                         '20 0 5 0 0 0')
        aggregate = (f'cpu  {int(sum(self._busy_ticks)):015d} 0 4000 '
                     f'{ticks * len(lines):015d} 160 0 40 0 0 0')
        return '\n'.join([aggregate] + lines + ['intr 1 0 0', 'ctxt 100', '']).encode()

    def _net_dev(self):
        return (NET_HEADINGS +
                f'    lo: {5000:015d} 10 0 0 0 0 0 0 {5000:015d} 10 0 0 0 0 0 0\n'
                f'  eth0: {1000000 + int(self._received):015d} 1000 0 0 0 0 0 0 '
                f'{200000:015d} 2000 0 0 0 0 0 0\n').encode()

    def _diskstats(self):
        written = int(self._sectors_written)
        return (f'   8       0 sda 100 0 {4000:015d} 50 200 0 {8000 + written:015d} 400 0 300 '
                '450 0 0 0 0 0 0\n'
                f'   8       1 sda1 90 0 {3900:015d} 50 190 0 {7900 + written:015d} 400 0 300 '
                '450 0 0 0 0 0 0\n').encode()

    def _vmstat(self):
        return (f'nr_dirty {100:015d}\n'
                f'nr_dirtied {5000000 + int(self._pages_dirtied):015d}\n'
                f'nr_written {4999000:015d}\n').encode()

    def _write(self):
        with self._lock:
            contents = {'stat': self._stat(), 'net-dev': self._net_dev(),
                        'diskstats': self._diskstats(), 'vmstat': self._vmstat()}
        for name, content in contents.items():
            with open(self.paths[name], 'r+b') as stand_in:
                stand_in.write(content)
                stand_in.truncate()

    def _run(self):
        while not self._stop.wait(self.STEP_S):
            with self._lock:
                self._steps += 1
                for cpu, busy in enumerate(self._busy):
                    self._busy_ticks[cpu] += busy * self.TICKS_PER_STEP
                self._received += self.network_bytes_per_s * self.STEP_S
                self._sectors_written += self.disk_bytes_per_s * self.STEP_S / 512
                self._pages_dirtied += (self.dirtied_bytes_per_s * self.STEP_S /
                                        os.sysconf('SC_PAGE_SIZE'))
            self._write()

    def close(self):
        self._stop.set()
        self._thread.join()


class Session:
    '''A display, a window manager, an accessibility bus and one run of zelk.'''

    def __init__(self, ini=None, addin=None, system_bus=None, proc_stat=None, busy=None,
                 session_bus=True, env=None, system_log=None, full_disk=False):
        '''ini: the text of zelk.ini (None: no file); addin: a message file to
        copy beside the program as zelkmsg.ini; system_bus: another address
        for zelk's system bus than the fake logind's; proc_stat: another file
        for zelk's /proc/stat than the stand-in; busy: the share each
        processor of the stand-in /proc/stat is busy (8 idle ones when None);
        session_bus: False runs zelk without one (and so without the
        accessibility bus); env: more variables for zelk; system_log: a unix
        socket that zelk sees as /dev/log; full_disk: the program's folder on
        a full tmpfs, read-only but for a writable zelk.ini. zelk always runs
        in a mount namespace of its own, with the stand-ins for /proc (this
        needs root), and the last three are set up there too.'''
        self.root = tempfile.mkdtemp(prefix='zelk-e2e-')
        self.app_folder = os.path.join(self.root, 'app')
        self.ini_path = os.path.join(self.app_folder, 'zelk.ini')
        self._processes = []
        self._ini = ini
        self._addin = addin
        self._system_bus = system_bus
        self._proc_stat = proc_stat
        self._busy = busy
        self.proc = None
        # Files that zelk sees in place of the stand-ins, by their names in
        # ProcStandIns.paths (the FUSE files of a test, say).
        self.stand_ins = {}
        self._session_bus = session_bus
        self._extra_env = env or {}
        self._system_log = system_log
        self._full_disk = full_disk
        self.zelk = None
        self._output = None
        self.env = None
        self.logind = None
        self._a11y_bus = None

    # -- setting up and tearing down ------------------------------------

    def __enter__(self):
        try:
            self._prepare_folders()
            self.proc = ProcStandIns(self.root, busy=self._busy)
            self._start_display()
            self._start_window_manager()
            if self._session_bus:
                self._start_accessibility()
            self.logind = FakeLogind()
            return self
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None and self.zelk is not None:
            self._print_zelk_output()
        if self.logind is not None:
            self.logind.close()
        if self._a11y_bus is not None:
            self._a11y_bus.close()
        for process in reversed(self._processes):
            self._stop(process)
        if self.proc is not None:
            self.proc.close()
        if self._output is not None:
            self._output.close()
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def _prepare_folders(self):
        os.mkdir(self.app_folder)
        for folder in ('home', 'runtime'):
            os.mkdir(os.path.join(self.root, folder), 0o700)
        shutil.copy(os.environ['ZELK_E2E_BINARY'], os.path.join(self.app_folder, 'zelk'))
        if self._ini is not None:
            self.write_ini(self._ini)
        if self._addin is not None:
            shutil.copy(self._addin, os.path.join(self.app_folder, 'zelkmsg.ini'))
        self.env = dict(os.environ,
                        HOME=os.path.join(self.root, 'home'),
                        XDG_RUNTIME_DIR=os.path.join(self.root, 'runtime'),
                        XDG_CONFIG_HOME=os.path.join(self.root, 'home', '.config'),
                        XDG_CACHE_HOME=os.path.join(self.root, 'home', '.cache'),
                        QT_QPA_PLATFORM='xcb')
        for name in ('WAYLAND_DISPLAY', 'ZELK_QPA_PLATFORM', 'DBUS_SESSION_BUS_ADDRESS',
                     'SESSION_MANAGER'):
            self.env.pop(name, None)
        self.env.update(self._extra_env)
        if self._system_bus is not None:
            # Only a socket of the test's own may stand in for the fake
            # logind's bus.
            if (not self._system_bus.startswith('unix:path=' + tempfile.gettempdir()) or
                    any(socket in self._system_bus for socket in WELL_KNOWN_SYSTEM_BUS_SOCKETS)):
                sys.stderr.write(f'\nREFUSING TO RUN: {self._system_bus!r} is no test socket\n')
                sys.exit(99)
            self.env['DBUS_SYSTEM_BUS_ADDRESS'] = self._system_bus

    def _spawn(self, command, env_overrides=None, **options):
        # A group of its own, so that whatever the command starts in turn ends
        # with it; and SIGTERM should the test itself be killed.
        process = subprocess.Popen(command, env=dict(self.env, **(env_overrides or {})),
                                   stdin=subprocess.DEVNULL, start_new_session=True,
                                   preexec_fn=_die_with_parent, **options)
        self._processes.append(process)
        return process

    @staticmethod
    def _stop(process):
        # The group is signalled only while its leader still runs: once the
        # leader has been reaped, its number may belong to someone else.
        if process.poll() is not None:
            return
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()

    def _start_display(self):
        read_end, write_end = os.pipe()
        self._spawn(['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1024x768x24',
                     '-dpi', '96', '-nolisten', 'tcp', '-noreset'],
                    pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        check(number, 'Xvfb did not start')
        self.env['DISPLAY'] = ':' + number

    def _start_window_manager(self):
        self._spawn(['openbox', '--sm-disable'], stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
        wait_for(lambda: 'window id' in self._run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK']),
                 10, 'openbox')

    def _start_accessibility(self):
        '''The accessibility bus launcher on the private session bus of
        with-fake-logind, which activates nothing: whatever zelk asks of the
        session bus (a desktop notification) reaches only the fakes a test
        starts there.'''
        address = require_fake_session_bus()
        self.env['DBUS_SESSION_BUS_ADDRESS'] = address
        self._spawn(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        session = dbus.bus.BusConnection(address)
        try:
            wait_for(lambda: session.name_has_owner('org.a11y.Bus'), 10, 'the accessibility bus')
            a11y_address = session.call_blocking('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus',
                                                 'GetAddress', '', [])
        finally:
            session.close()
        self._a11y_bus = dbus.bus.BusConnection(str(a11y_address))
        # Qt's bridge talks to assistive technology only when it is told to.
        self.env['QT_LINUX_ACCESSIBILITY_ALWAYS_ON'] = '1'

    def _run(self, command):
        return subprocess.run(command, env=self.env, capture_output=True, text=True,
                              check=False).stdout

    # -- the program ------------------------------------------------------

    def write_ini(self, text):
        with open(self.ini_path, 'wb') as ini:
            ini.write(text.encode('utf-8'))

    def read_ini(self):
        '''zelk.ini as zelk left it (on a full disk: once zelk has ended).'''
        path = self._ini_after_full_disk() if self._full_disk else self.ini_path
        with open(path, 'rb') as ini:
            return ini.read()

    def zelk_command(self, arguments=()):
        '''The command that starts zelk (with these arguments) in a mount
        namespace of its own, where /proc has the stand-ins.'''
        if os.geteuid() != 0:
            raise TestFailure('the stand-ins for /proc need a mount namespace, which needs root')
        program = os.path.join(self.app_folder, 'zelk')
        setup = self._proc_tree_setup()
        if self._system_log is not None:
            setup += self._system_log_setup()
        if self._full_disk:
            setup += self._full_disk_setup()
        command = ' '.join(shlex.quote(part) for part in [program, *arguments])
        if self._full_disk:
            # The full disk is seen only in zelk's namespace: the shell stays,
            # passes SIGTERM on and, once zelk has ended, copies zelk.ini out.
            after = shlex.quote(self._ini_after_full_disk())
            disk = shlex.quote(os.path.join(self.root, 'full-disk'))
            run = (f'{command} & pid=$!; trap "kill -TERM $pid" TERM; '
                   'status=0; wait $pid || status=$?; '
                   'while kill -0 $pid 2>/dev/null; do status=0; wait $pid || status=$?; done; '
                   f'cp {disk}/zelk.ini {after}; exit $status')
            return ['unshare', '--mount', '--propagation', 'private', '--', 'sh', '-ec',
                    ' && '.join(setup) + '; ' + run]
        # The shell and unshare replace themselves: the process is zelk's.
        script = ' && '.join(setup + [f'exec {command}'])
        return ['unshare', '--mount', '--propagation', 'private', '--', 'sh', '-ec', script]

    def _proc_tree_setup(self):
        '''A /proc of links to the real one but for stat, diskstats, vmstat
        and net/dev, which are the stand-ins' (or the session's own stat), or
        those that stand_ins names in their place.'''
        paths = {**self.proc.paths, **self.stand_ins}
        stat = self._proc_stat or paths['stat']
        arguments = ' '.join(shlex.quote(part) for part in (
            os.path.join(self.root, 'proc-tree'), stat, paths['diskstats'], paths['net-dev'],
            paths['vmstat']))
        return [f'sh -ec {shlex.quote(PROC_TREE_SCRIPT)} {arguments}']

    def _ini_after_full_disk(self):
        return os.path.join(self.root, 'zelk.ini-after')

    def _system_log_setup(self):
        '''A /dev of its own, the same as the machine's but for a /dev/log
        that is the test's socket: a tmpfs over /dev that holds every entry
        of the real one, each bound from it.'''
        real = os.path.join(self.root, 'real-dev')
        os.mkdir(real)
        socket_path = shlex.quote(self._system_log)
        return [f'mount --rbind /dev {real}',
                'mount -t tmpfs -o mode=0755 zelk-dev /dev',
                f'for entry in {real}/* {real}/.[!.]*; do '
                '[ -e "$entry" ] || [ -L "$entry" ] || continue; '
                'name=${entry##*/}; '
                'if [ -L "$entry" ]; then ln -s "$(readlink "$entry")" "/dev/$name"; '
                'elif [ -d "$entry" ]; then mkdir "/dev/$name"; mount --rbind "$entry" "/dev/$name"; '
                'else touch "/dev/$name"; mount --bind "$entry" "/dev/$name"; fi; done',
                f'touch /dev/log && mount --bind {socket_path} /dev/log']

    def _full_disk_setup(self):
        '''The program's folder on a tmpfs that is full, bound read-only
        over the folder but for zelk.ini, which stays writable: a save can
        only write the file in place.'''
        disk = os.path.join(self.root, 'full-disk')
        os.mkdir(disk)
        app = shlex.quote(self.app_folder)
        return [f'mount -t tmpfs -o size=64m zelk-full {disk}',
                f'cp -a {app}/. {disk}/',
                f'{{ dd if=/dev/zero of={disk}/filler bs=4096 2>/dev/null || true; }}',
                f'mount --bind {disk} {app}',
                f'mount -o remount,bind,ro {app}',
                f'mount --bind {disk}/zelk.ini {app}/zelk.ini']

    def start_process(self, command):
        '''Starts command as the session's zelk, whose output output()
        reads, without waiting for anything.'''
        self._output = open(os.path.join(self.root, 'zelk-output.txt'), 'w+b')
        self.zelk = self._spawn(command, cwd=self.root,
                                stdout=self._output, stderr=subprocess.STDOUT)
        return self.zelk

    def start(self, accessible=None, proc_stat=None):
        '''Starts zelk and waits for its main window (and, with a session
        bus, for its texts on the accessibility bus); proc_stat: another file
        for zelk's /proc/stat than the one the session was made with.'''
        if proc_stat is not None:
            self._proc_stat = proc_stat
        self.start_process(self.zelk_command())
        self.main_window = self.window('Zelk')
        if self._session_bus if accessible is None else accessible:
            # The accessibility bridge registers a moment after the window shows.
            self.accessible_window('Zelk', role='filler')
        return self.main_window

    def run_zelk(self, env=None, timeout=20):
        '''Runs another zelk of this session to its end: (status, output).'''
        try:
            result = subprocess.run(self.zelk_command(), env=dict(self.env, **(env or {})),
                                    cwd=self.root, stdin=subprocess.DEVNULL,
                                    capture_output=True, text=True, timeout=timeout, check=False)
        except subprocess.TimeoutExpired:
            raise TestFailure(f'the other zelk still runs after {timeout} s') from None
        return result.returncode, result.stdout + result.stderr

    def spawn_zelk(self, env=None, output=None):
        '''Starts another zelk of this session and leaves it running.'''
        return self._spawn(self.zelk_command(), cwd=self.root, stdout=output or subprocess.DEVNULL,
                           stderr=subprocess.STDOUT, env_overrides=env or {})

    def output(self):
        self._output.flush()
        self._output.seek(0)
        return self._output.read().decode('utf-8', errors='replace')

    def _print_zelk_output(self):
        sys.stderr.write('--- zelk output ---\n' + self.output() + '--- end ---\n')

    def running(self):
        return self.zelk.poll() is None

    def wait_for_end(self, timeout):
        try:
            return self.zelk.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f'zelk still runs after {timeout} s') from None

    # -- windows ----------------------------------------------------------

    def window_pid(self, window):
        '''The process that owns a window (_NET_WM_PID).'''
        return int(self._run(['xdotool', 'getwindowpid', str(window)]).strip() or 0)

    def window_title(self, window):
        return self._run(['xdotool', 'getwindowname', str(window)]).strip()

    def buttons(self, window):
        '''The screen rectangles (x, y, width, height) of the windows inside
        a window that have no children of their own: the buttons and fields
        of a toolkit that gives each its own X window (Athena, as xsm has).'''
        lines = self._run(['xwininfo', '-tree', '-id', str(window)]).splitlines()
        geometry = re.compile(r'^\s*0x[0-9a-f]+ .*\s(\d+)x(\d+)[+-]\d+[+-]\d+\s+\+(-?\d+)\+(-?\d+)$')
        found = []
        for index, line in enumerate(lines):
            match = geometry.match(line)
            following = lines[index + 1] if index + 1 < len(lines) else ''
            if match and 'child' not in following:
                width, height, x, y = (int(value) for value in match.groups())
                found.append((x, y, width, height))
        return found

    def click_at(self, x, y):
        self._xdotool('mousemove', '--sync', str(x), str(y), 'click', '1')

    def windows(self, title):
        '''The visible windows with exactly this title, as X window ids.'''
        found = self._run(['xdotool', 'search', '--onlyvisible', '--name',
                           '^' + re.escape(title) + '$'])
        return [int(line) for line in found.split()]

    def window(self, title, timeout=10, other_than=()):
        '''A visible window with this title that is none of other_than.'''
        def found():
            fresh = [w for w in self.windows(title) if w not in other_than]
            return fresh[0] if fresh else None
        return wait_for(found, timeout, f'a window titled {title!r}')

    def client_origin(self, window):
        '''The screen position of the window's client area, in pixels.'''
        info = self._run(['xwininfo', '-id', str(window)])
        x = re.search(r'Absolute upper-left X:\s+(-?\d+)', info)
        y = re.search(r'Absolute upper-left Y:\s+(-?\d+)', info)
        check(x and y, f'no geometry for window {window}: {info}')
        return int(x.group(1)), int(y.group(1))

    def click(self, window, left_twips, top_twips, button=1):
        '''Clicks at a point of the window's client area given in twips.'''
        origin_x, origin_y = self.client_origin(window)
        x = origin_x + round(left_twips / TWIPS_PER_PIXEL)
        y = origin_y + round(top_twips / TWIPS_PER_PIXEL)
        self._xdotool('mousemove', '--sync', str(x), str(y), 'click', str(button))

    def click_control(self, window, left, top, width, height, button=1):
        '''Clicks the middle of a control placed at left, top, width, height twips.'''
        self.click(window, left + width / 2, top + height / 2, button)

    def activate(self, window):
        self._xdotool('windowactivate', '--sync', str(window))

    def keys(self, *keys):
        self._xdotool('key', '--delay', '40', *keys)

    def close_through_window_manager(self, window):
        '''Alt+F4 on the window, as a user closes it. Openbox closes the window
        that has the keyboard, so the key waits until the window has it. Even
        then the first Alt+F4 after a window came up now and then misses
        openbox's key grab and goes to the window itself, which rightly does
        nothing with it (seen in Qt's event log, once in eight runs or so):
        while the window still shows after a while, the key is pressed again.'''
        def gone():
            return not self._shows(window)

        self.activate(window)
        for attempt in range(3):
            if attempt > 0:
                sys.stderr.write('the window still shows after Alt+F4; pressing it again\n')
            wait_for(lambda: self._has_keyboard(window) or gone(), 10,
                     'the window to get the keyboard')
            if gone():
                return
            self.keys('alt+F4')
            if not stays_false(gone, 3):
                return
        raise TestFailure('the window did not close on Alt+F4')

    def _has_keyboard(self, window):
        return self._run(['xdotool', 'getwindowfocus', '-f']).strip() == str(window)

    def shows(self, window):
        return self._shows(window)

    def motif_functions(self, window):
        '''The functions a window offers the window manager in its
        _MOTIF_WM_HINTS; None when it does not restrict them.'''
        values = self._run(['xprop', '-id', str(window), '_MOTIF_WM_HINTS']).split('=')[-1]
        fields = [int(value, 16) for value in re.findall(r'0x[0-9a-f]+', values)]
        return fields[1] if len(fields) >= 2 and fields[0] & 1 else None

    def minimize(self, window):
        self._xdotool('windowminimize', str(window))

    def _shows(self, window):
        return 'IsViewable' in self._run(['xwininfo', '-id', str(window)])

    def _xdotool(self, *arguments):
        result = subprocess.run(['xdotool', *arguments], env=self.env, capture_output=True,
                                text=True, check=False)
        check(result.returncode == 0, f'xdotool {arguments} failed: {result.stderr}')

    # -- texts through the accessibility bus --------------------------------

    def _call(self, name, path, method, *arguments, interface=ACCESSIBLE):
        proxy = self._a11y_bus.get_object(name, path, introspect=False)
        return proxy.get_dbus_method(method, interface)(*arguments,
                                                         timeout=A11Y_CALL_TIMEOUT_S)

    def _name(self, reference):
        return str(self._call(*reference, 'Get', ACCESSIBLE, 'Name',
                              interface=dbus.PROPERTIES_IFACE))

    def _children(self, reference):
        return [(str(name), str(path)) for name, path in self._call(*reference, 'GetChildren')]

    def _tree(self, reference, depth=0):
        role = str(self._call(*reference, 'GetRoleName'))
        children = [self._tree(child, depth + 1) for child in self._children(reference)
                    ] if depth < 8 else []
        description = str(self._call(*reference, 'Get', ACCESSIBLE, 'Description',
                                     interface=dbus.PROPERTIES_IFACE)) if role == 'label' else ''
        return Node(role, self._name(reference), children, description)

    def _top_level(self):
        '''Zelk's windows as (reference, title).'''
        registry = ('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root')
        for application in self._children(registry):
            if self._name(application) == 'Zelk':
                return [(window, self._name(window)) for window in self._children(application)]
        return []

    def answer_time(self):
        '''How long, in seconds, zelk takes to answer one question on the
        accessibility bus, which its user-interface thread answers.'''
        registry = ('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root')
        zelk = [app for app in self._children(registry) if self._name(app) == 'Zelk']
        check(zelk, 'zelk is not on the accessibility bus')
        started = time.monotonic()
        self._name(zelk[0])
        return time.monotonic() - started

    def accessible_window(self, title, role=None, timeout=10):
        '''The accessibility tree of Zelk's window with this title and, if
        given, this role ("alert message" for a message box).'''
        def found():
            try:
                for window, name in self._top_level():
                    if name == title:
                        tree = self._tree(window)
                        if role is None or tree.role == role:
                            return tree
            except dbus.exceptions.DBusException:
                # A window that closed while it was read.
                pass
            return None
        return wait_for(found, timeout, f'the accessible window {title!r}')


class FakeSessionManager:
    '''A desktop session manager played by python3-dbusmock on the session
    bus of a Session (the private session bus of with-fake-logind), with its
    methods.'''

    def __init__(self, session, service, path, interface, methods):
        # Only the private bus of with-fake-logind may hear of a logout.
        address = require_fake_session_bus()
        if session.env.get('DBUS_SESSION_BUS_ADDRESS') != address:
            sys.stderr.write(f'\nREFUSING TO RUN: zelk would not use the private session bus '
                             f'{address!r}\n')
            sys.exit(99)
        self.service = service
        self.path = path
        self.bus = dbus.bus.BusConnection(address)
        session._spawn(['/usr/bin/python3', '-m', 'dbusmock', '--session', service, path,
                        interface], stdout=subprocess.DEVNULL)
        wait_for(lambda: self.bus.name_has_owner(service), 10, f'the fake {service}')
        mock = self.bus.get_object(service, path)
        for name, signature, code in methods:
            mock.AddMethod(interface, name, signature, '', code, dbus_interface=MOCK)

    def calls(self):
        mock = self.bus.get_object(self.service, self.path)
        return [(str(method), [a for a in arguments])
                for _time, method, arguments in mock.GetCalls(dbus_interface=MOCK)]


class SystemLogSocket:
    '''A unix datagram socket to stand in for /dev/log (Session's
    system_log): keeps every message sent to it.'''

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix='zelk-log-')
        self.path = os.path.join(self.folder, 'log')
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self._socket.bind(self.path)
        self._messages = []
        self._lock = threading.Lock()
        threading.Thread(target=self._receive, daemon=True).start()

    def _receive(self):
        while True:
            try:
                data = self._socket.recv(65536)
            except OSError:
                return
            with self._lock:
                self._messages.append(data.decode('utf-8', errors='replace'))

    def messages(self):
        with self._lock:
            return list(self._messages)

    def close(self):
        self._socket.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def gnome_session_manager(session, shutdown_code=''):
    return FakeSessionManager(session, 'org.gnome.SessionManager', '/org/gnome/SessionManager',
                              'org.gnome.SessionManager',
                              [('Shutdown', '', shutdown_code), ('Reboot', '', ''),
                               ('Logout', 'u', '')])


def run_cases(cases):
    '''Runs the case named on the command line: test_x.py CASE.'''
    require_fake_system_bus()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    if len(sys.argv) != 2 or sys.argv[1] not in cases:
        sys.stderr.write(f'usage: {sys.argv[0]} {{{"|".join(cases)}}}\n')
        sys.exit(2)
    name = sys.argv[1]
    try:
        cases[name]()
    except TestFailure as failure:
        print(f'FAIL {name}: {failure}')
        sys.exit(1)
    print(f'PASS {name}')
