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
lists the locks held.
'''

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
    if parameters.get('WithFlags', True):
        mock.AddMethods(MAIN_IFACE, _METHODS_WITH_FLAGS)
