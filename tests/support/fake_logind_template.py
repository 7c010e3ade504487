# SPDX-License-Identifier: GPL-3.0-or-later
'''A fake systemd-logind for Zelk's tests: python-dbusmock's logind template
plus the ...WithFlags methods of logind 248 and later, which that template
lacks. Loaded by with-fake-logind with /usr/bin/python3 -m dbusmock.

Parameters (JSON, through --parameters or the mock's AddTemplate):
  WithFlags  true (default) or false; false leaves out the ...WithFlags
             methods, as an older logind would.
To change them on a running fake, call AddTemplate with this file and the new
parameters, then Reset: AddTemplate on a loaded fake only keeps the
parameters, and Reset rebuilds the fake with them.

Every call is recorded by the mock and can be read with
org.freedesktop.DBus.Mock.GetCalls; Inhibit() takes a real lock that lasts
until the caller closes the returned file descriptor, and ListInhibitors()
lists the locks held. As logind does, the fake tells of a lock taken or
dropped by PropertiesChanged of BlockInhibited or DelayInhibited, and of a
session added (the mock's AddSession) or removed (RemoveSession, the fake's
own) by SessionNew and SessionRemoved.
'''

import os

import dbus
from gi.repository import GLib
from dbusmock import MOCK_IFACE, mockobject

# The base template's D-Bus methods must be attributes of this module, so
# that the mock finds and serves them as its own.
from dbusmock.templates import logind as _base
from dbusmock.templates.logind import *  # noqa: F401,F403 pylint: disable=wildcard-import,unused-wildcard-import

BUS_NAME = _base.BUS_NAME
MAIN_OBJ = _base.MAIN_OBJ
MAIN_IFACE = _base.MAIN_IFACE
SYSTEM_BUS = True

_METHODS_WITH_FLAGS = [
    ('PowerOffWithFlags', 't', '', ''),
    ('RebootWithFlags', 't', '', ''),
    ('HaltWithFlags', 't', '', ''),
    ('SuspendWithFlags', 't', '', ''),
    ('HibernateWithFlags', 't', '', ''),
]


def load(mock, parameters):
    if 'IdleHint' in mock.props.get(MAIN_IFACE, {}):
        return
    _base.load(mock, parameters)
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'BlockInhibited': _inhibited('block'),
        'DelayInhibited': _inhibited('delay'),
    }, signature='sv'))
    if parameters.get('WithFlags', True):
        mock.AddMethods(MAIN_IFACE, _METHODS_WITH_FLAGS)


def _inhibited(mode):
    '''What the locks of a mode inhibit, as logind's BlockInhibited says.'''
    whats = []
    for what, _who, _why, lock_mode, _uid, _pid in getattr(mockobject, 'inhibitors', []):
        for item in what.split(':'):
            if lock_mode == mode and item not in whats:
                whats.append(item)
    return ':'.join(whats)


def _tell_inhibited(mock, mode):
    name = 'BlockInhibited' if mode == 'block' else 'DelayInhibited'
    mock.UpdateProperties(MAIN_IFACE, dbus.Dictionary({name: _inhibited(mode)}, signature='sv'))


@dbus.service.method(MAIN_IFACE, in_signature='ssss', out_signature='h')
def Inhibit(self, what, who, why, mode):
    '''The base template's lock, told as logind tells it when taken and
    when dropped.'''
    if not hasattr(mockobject, 'inhibitors'):
        mockobject.inhibitors = []
    fd_r, fd_w = os.pipe()
    inhibitor = (what, who, why, mode, 1000, 123456)
    mockobject.inhibitors.append(inhibitor)
    _tell_inhibited(self, mode)

    def inhibitor_dropped(fd, _cond):
        os.close(fd)
        mockobject.inhibitors.remove(inhibitor)
        _tell_inhibited(self, mode)
        return False

    GLib.unix_fd_add_full(GLib.PRIORITY_HIGH, fd_r, GLib.IO_HUP, inhibitor_dropped)
    GLib.idle_add(os.close, fd_w)
    return fd_w


@dbus.service.method(MOCK_IFACE, in_signature='ssusb', out_signature='s')
def AddSession(self, session_id, seat, uid, username, active):
    '''The base template's session, told by SessionNew.'''
    path = _base.AddSession(self, session_id, seat, uid, username, active)
    self.EmitSignal(MAIN_IFACE, 'SessionNew', 'so', [session_id, dbus.ObjectPath(path)])
    return path


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def RemoveSession(self, session_id):
    '''Ends a session added before, told by SessionRemoved.'''
    path = f'/org/freedesktop/login1/session/{session_id}'
    self.RemoveObject(path)
    self.EmitSignal(MAIN_IFACE, 'SessionRemoved', 'so', [session_id, dbus.ObjectPath(path)])
