// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateBus.h"

#include <QDBusMessage>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The GetId probe waits up to this long for an answer.
constexpr int idTimeoutMs = 10000;
// The probe connection's name, so that it can be closed by name once its reply is read.
const QString probeName = QStringLiteral("zelk-private-bus-probe");

// The environment variables for one kind of bus: its address, the address with-fake-logind marked,
// and the bus id it recorded.
struct Names {
    const char *address;
    const char *marker;
    const char *id;
};

Names namesOf(PrivateBus::Kind kind) {
    if (kind == PrivateBus::Kind::System) {
        return {"DBUS_SYSTEM_BUS_ADDRESS", "ZELK_FAKE_LOGIND_BUS", "ZELK_FAKE_LOGIND_BUS_ID"};
    }
    return {"DBUS_SESSION_BUS_ADDRESS", "ZELK_FAKE_SESSION_BUS", "ZELK_FAKE_SESSION_BUS_ID"};
}

// Returns the value after "guid=" in a comma-separated address: "unix:path=/tmp/b,guid=ab12" gives
// "ab12"; an address with no guid gives an empty text.
QString guidOf(const QString &address) {
    for (const QString &part : address.split(QLatin1Char(','))) {
        if (part.startsWith(QLatin1String("guid="))) {
            return part.mid(5);
        }
    }
    return QString();
}

// with-fake-logind starts its daemons on sockets of its own, with the guid
// in the address; the machine's and a desktop's buses are at well-known
// sockets.
bool looksLikeAMachineBus(PrivateBus::Kind kind, const QString &address) {
    // An address that is not a unix path, such as unix:abstract=..., or that has no guid is
    // treated as the machine's bus, which makes checkedAddress abort.
    if (!address.startsWith(QLatin1String("unix:path=")) || guidOf(address).isEmpty()) {
        return true;
    }
    if (kind == PrivateBus::Kind::System) {
        return address.contains(QLatin1String("/run/dbus/system_bus_socket"));
    }
    // The session check compares against the current user's own socket: uid 1000 gives
    // /run/user/1000/bus.
    return address.contains(QStringLiteral("/run/user/%1/bus").arg(getuid()));
}

QString idOfBusAt(const QString &address) {
    QString id;
    {
        const QDBusConnection probe = QDBusConnection::connectToBus(address, probeName);
        const QString service = QStringLiteral("org.freedesktop.DBus");
        const QDBusMessage reply = probe.call(
            QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/DBus"),
                                           service, QStringLiteral("GetId")),
            QDBus::Block, idTimeoutMs);
        id = reply.arguments().value(0).toString();
    }
    QDBusConnection::disconnectFromBus(probeName);
    return id;
}

// A connection that failed aborts the program with the bus's own error text instead of being
// returned.
QDBusConnection connected(QDBusConnection bus) {
    if (!bus.isConnected()) {
        PrivateBus::abortTests(
            QStringLiteral("cannot connect to the private bus: %1").arg(bus.lastError().message()));
    }
    return bus;
}

} // namespace

QString PrivateBus::checkedAddress(Kind kind) {
    const Names names = namesOf(kind);
    const QString address = qEnvironmentVariable(names.address);
    const QString marker = qEnvironmentVariable(names.marker);
    // The checks run cheapest first: environment, then the address's shape, and only then the one
    // GetId call on the bus.
    if (marker.isEmpty()) {
        abortTests(QStringLiteral("%1 is not set: this test was not started through "
                                  "with-fake-logind.")
                       .arg(QLatin1String(names.marker)));
    }
    if (address != marker) {
        abortTests(QStringLiteral("%1 (%2) is not the private bus (%3).")
                       .arg(QLatin1String(names.address), address, marker));
    }
    if (looksLikeAMachineBus(kind, address)) {
        abortTests(
            QStringLiteral("%1 looks like the machine's or a desktop's own bus.").arg(address));
    }
    const QString expectedId = qEnvironmentVariable(names.id);
    const QString busId = idOfBusAt(address);
    // An empty recorded id aborts even when the bus also answers with an empty id, so two empty
    // texts never count as a match.
    if (expectedId.isEmpty() || busId != expectedId) {
        abortTests(QStringLiteral("the bus at %1 has id \"%2\", not the private bus's \"%3\".")
                       .arg(address, busId, expectedId));
    }
    return address;
}

QDBusConnection PrivateBus::systemBus() {
    // The returned address is dropped; the call is made for its aborts. Qt's default connection
    // reads the same environment variable that was just checked.
    checkedAddress(Kind::System);
    return connected(QDBusConnection::systemBus());
}

QDBusConnection PrivateBus::sessionBus() {
    checkedAddress(Kind::Session);
    return connected(QDBusConnection::sessionBus());
}

void PrivateBus::abortTests(const QString &why) {
    std::fprintf(stderr,
                 "\n*** FATAL: %s\n*** Tests that reach a bus run only against the private "
                 "buses of tests/support/with-fake-logind. Aborting before anything is sent.\n\n",
                 qUtf8Printable(why));
    // The message is flushed before abort, which ends the process without flushing stdio streams
    // or running destructors and exit handlers.
    std::fflush(stderr);
    std::abort();
}
