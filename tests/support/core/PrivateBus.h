// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QString>

// The private buses that tests/support/with-fake-logind starts: a system bus
// with the fake logind and a session bus without activation.
//
// Every fake of a bus service, and every test that takes a name or sends a
// call on a bus, asks for its bus here first. If the bus this process would
// use is not that private bus, the whole test program prints why and aborts
// before anything is sent, so that no test can power off the machine or log
// out the session it runs in.
class PrivateBus {
public:
    enum class Kind { System, Session };

    // The address of the private bus of that kind, after proving that it is
    // one: the environment's bus address is the one with-fake-logind marked
    // (ZELK_FAKE_LOGIND_BUS, ZELK_FAKE_SESSION_BUS), it does not look like the
    // machine's or a desktop's own bus, and the daemon there answers with the
    // id with-fake-logind recorded for it.
    static QString checkedAddress(Kind kind);

    // The process's default connection to the system or session bus, once
    // that bus is proved private.
    static QDBusConnection systemBus();
    static QDBusConnection sessionBus();

    [[noreturn]] static void abortTests(const QString &why);
};
