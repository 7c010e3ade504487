// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

#include <functional>

class QObject;

namespace platform {

// One D-Bus method call that nobody waits for: the reply goes to then, on
// context's thread, once. A reply that does not come in time becomes an
// error reply org.freedesktop.DBus.Error.NoReply, also when the bus
// connection itself has stopped working and its own timeout never fires.
class DBusCall {
public:
    using Then = std::function<void(const QDBusMessage &reply)>;

    static void send(const QDBusConnection &bus, const QDBusMessage &call, int timeoutMs,
                     QObject *context, Then then);

    // Whether a reply says that nobody answered in time, as opposed to a no.
    static bool isNoAnswer(const QDBusMessage &reply);

    // "Name: message" of an error reply.
    static QString errorText(const QDBusMessage &reply);
};

} // namespace platform
