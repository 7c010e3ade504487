// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/ReservationControl.h"

#include "ReservationAdaptor.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <unistd.h>

namespace platform {

namespace {

const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
// The bus answers at once; a bus that does not is no reason to wait longer.
constexpr int askUserTimeoutMs = 5000;

// Why the call is refused, or nothing when its sender runs as this user.
QString refusalFor(const QDBusPendingReply<uint> &user, const QDBusMessage &call) {
    const QString what = call.member() + QLatin1String(" from ") + call.service();
    if (!user.isValid()) {
        return what + QLatin1String(" refused: the bus did not say which user sent it (") +
               user.error().message() + QLatin1Char(')');
    }
    if (user.value() != ::getuid()) {
        return what + QLatin1String(" refused: it runs as user ") + QString::number(user.value()) +
               QLatin1String(", not as user ") + QString::number(::getuid());
    }
    return QString();
}

} // namespace

const QString ReservationControl::interfaceName = QStringLiteral("io.github.zelk.Zelk1");
const QString ReservationControl::objectPath = QStringLiteral("/io/github/zelk/Zelk/Reservation");

ReservationControl::ReservationControl(QObject *parent)
    : QObject(parent), m_bus(QStringLiteral("zelk-reservation-unpublished")) {
    new ReservationAdaptor(this);
}

ReservationControl::~ReservationControl() {
    if (m_published) {
        m_bus.unregisterObject(objectPath);
    }
}

bool ReservationControl::publish(const QDBusConnection &bus) {
    if (!bus.isConnected()) {
        return false;
    }
    m_bus = bus;
    m_published = m_bus.registerObject(objectPath, this, QDBusConnection::ExportAdaptors);
    return m_published;
}

void ReservationControl::setState(const State &state) {
    QVariantMap changed;
    auto note = [&changed](const char *name, const auto &before, const auto &after) {
        if (before != after) {
            changed.insert(QLatin1String(name), QVariant::fromValue(after));
        }
    };
    note("Armed", m_state.armed, state.armed);
    note("Usage", m_state.usage, state.usage);
    note("LowSeconds", m_state.lowSeconds, state.lowSeconds);
    note("StartExitSec", m_state.startExitSec, state.startExitSec);
    note("Holding", m_state.holding, state.holding);
    note("HowToExit", m_state.howToExit, state.howToExit);
    note("Forced", m_state.forced, state.forced);
    m_state = state;
    if (!m_published || changed.isEmpty()) {
        return;
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << interfaceName << changed << QStringList();
    m_bus.send(signal);
}

void ReservationControl::Arm() {
    passOnFromOwnUser(true);
}

void ReservationControl::Disarm() {
    passOnFromOwnUser(false);
}

void ReservationControl::passOnFromOwnUser(bool armed) {
    if (!calledFromDBus()) {
        emit armRequested(armed);
        return;
    }
    setDelayedReply(true);
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    QDBusMessage ask = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                      QStringLiteral("GetConnectionUnixUser"));
    ask << call.service();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, askUserTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, call, bus, armed](QDBusPendingCallWatcher *answered) mutable {
                answered->deleteLater();
                const QDBusPendingReply<uint> user = *answered;
                const QString refusal = refusalFor(user, call);
                if (!refusal.isEmpty()) {
                    emit callRefused(refusal);
                    bus.send(call.createErrorReply(QDBusError::AccessDenied, refusal));
                    return;
                }
                emit armRequested(armed);
                bus.send(call.createReply());
            });
}

} // namespace platform
