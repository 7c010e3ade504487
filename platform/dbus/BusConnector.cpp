// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dbus/BusConnector.h"

#include "platform/dbus/BusProbe.h"

#include <QDBusError>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTimer>

#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

namespace {

using Result = BusConnector::Result;
using Kind = Result::Kind;

// How often the calling thread looks for the worker's result.
constexpr int pollIntervalMs = 10;

// What the worker hands over; the worker may outlive the caller's interest.
struct Handover {
    std::mutex mutex;
    std::optional<Result> result;
};

Result result(Kind kind, const QString &detail) {
    return Result{kind, std::nullopt, detail};
}

// Held by the worker that connects to a bus: two parts of the program may ask
// at once (the desktop notice, the exit request), and one worker's
// disconnectFromBus must not take away the connection that the other has
// just made and handed out. One per bus, so that a silent system bus does not
// hold up the session bus.
std::mutex &connectingTo(BusConnector::Bus bus) {
    static std::mutex system;
    static std::mutex session;
    return bus == BusConnector::Bus::System ? system : session;
}

} // namespace

// Runs on a worker thread.
Result BusConnector::connectNow(Bus bus, int timeoutMs) {
    const std::lock_guard lock(connectingTo(bus));
    const QString name = nameOf(bus);
    const QDBusConnection existing(name);
    if (existing.isConnected()) {
        return Result{Kind::Connected, existing, QString()};
    }
    const QString address = addressOf(bus);
    const BusProbe::Outcome probe = BusProbe::probe(address, timeoutMs);
    switch (probe.result) {
    case BusProbe::Result::Answered:
        break;
    case BusProbe::Result::Absent:
        return result(Kind::Absent, QStringLiteral("%1: %2").arg(address, probe.detail));
    case BusProbe::Result::Silent:
        return result(Kind::NoAnswer, QStringLiteral("%1: %2").arg(address, probe.detail));
    case BusProbe::Result::Failed:
        return result(Kind::Failed, QStringLiteral("%1: %2").arg(address, probe.detail));
    }
    // A connection that broke since (the bus was restarted) is made anew.
    QDBusConnection::disconnectFromBus(name);
    const QDBusConnection connection = QDBusConnection::connectToBus(address, name);
    if (!connection.isConnected()) {
        return result(Kind::Failed,
                      QStringLiteral("%1: %2").arg(address, connection.lastError().message()));
    }
    return Result{Kind::Connected, connection, QString()};
}

QString BusConnector::addressOf(Bus bus) {
    if (bus == Bus::System) {
        const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
        return address.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket")
                                 : address;
    }
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty()) {
        return address;
    }
    // Where systemd's user bus lives when nobody exported its address.
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString userBus = runtimeDir + QStringLiteral("/bus");
    if (!runtimeDir.isEmpty() && QFileInfo(userBus).exists()) {
        return QStringLiteral("unix:path=") + userBus;
    }
    return QString();
}

QString BusConnector::nameOf(Bus bus) {
    return bus == Bus::System ? QStringLiteral("zelk-system-bus")
                              : QStringLiteral("zelk-session-bus");
}

void BusConnector::connect(Bus bus, int timeoutMs, QObject *context, Done done) {
    auto handover = std::make_shared<Handover>();
    try {
        std::thread([handover, bus, timeoutMs] {
            Result outcome = BusConnector::connectNow(bus, timeoutMs);
            const std::lock_guard lock(handover->mutex);
            handover->result = std::move(outcome);
        }).detach();
    } catch (const std::system_error &error) {
        handover->result = result(Kind::Failed, QString::fromLocal8Bit(error.what()));
    }
    // The worker's own deadline covers the probe; the caller's covers
    // everything, QtDBus included, with a little room for the probe's end.
    const QDeadlineTimer deadline(timeoutMs + 500);
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, handover, deadline, bus, done] {
        std::optional<Result> outcome;
        {
            const std::lock_guard lock(handover->mutex);
            outcome = handover->result;
        }
        if (!outcome && !deadline.hasExpired()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        done(outcome ? *outcome
                     : result(Kind::NoAnswer, QStringLiteral("%1: no connection in time")
                                                  .arg(BusConnector::addressOf(bus))));
    });
    poll->start(pollIntervalMs);
}

} // namespace platform
