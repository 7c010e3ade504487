// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/ReservationControl.h"

#include "ReservationAdaptor.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <utility>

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
const QString ReservationControl::countdownRunningError =
    QStringLiteral("io.github.zelk.Zelk1.Error.CountdownRunning");
const QString ReservationControl::requestSentError =
    QStringLiteral("io.github.zelk.Zelk1.Error.RequestSent");

// m_bus starts as a connection under a name no connection is made by, so it stays unconnected
// until publish replaces it.
ReservationControl::ReservationControl(Request request, QObject *parent)
    : QObject(parent), m_request(std::move(request)),
      m_bus(QStringLiteral("zelk-reservation-unpublished")) {
    // The adaptor is created as a child of this object and lives as long as it does.
    // registerObject with ExportAdaptors exports the adaptor's interface rather than this object's
    // own slots.
    new ReservationAdaptor(this);
}

ReservationControl::~ReservationControl() {
    // Unregisters only after a publish that succeeded, so an object that some other code
    // registered at objectPath is never taken off the bus.
    if (m_published) {
        m_bus.unregisterObject(objectPath);
    }
}

bool ReservationControl::publish(const QDBusConnection &bus) {
    if (!bus.isConnected()) {
        return false;
    }
    m_bus = bus;
    // registerObject fails when objectPath is already taken. m_published then stays false, and
    // setState only stores the state.
    m_published = m_bus.registerObject(objectPath, this, QDBusConnection::ExportAdaptors);
    return m_published;
}

void ReservationControl::setState(const State &state) {
    QVariantMap changed;
    // Adds the new value under the property name only when it differs from the old one. For
    // example, armed going from false to true adds "Armed": true, and unchanged fields add
    // nothing.
    auto note = [&changed](const char *name, const auto &before, const auto &after) {
        if (before != after) {
            changed.insert(QLatin1String(name), QVariant::fromValue(after));
        }
    };
    // The figure is left out: it moves with nearly every tick, and whoever
    // wants it reads it (the interface says so).
    note("Armed", m_state.armed, state.armed);
    note("LowSeconds", m_state.lowSeconds, state.lowSeconds);
    note("StartExitSec", m_state.startExitSec, state.startExitSec);
    note("Holding", m_state.holding, state.holding);
    note("HowToExit", m_state.howToExit, state.howToExit);
    note("Forced", m_state.forced, state.forced);
    note("CountdownSecondsLeft", m_state.countdownSecondsLeft, state.countdownSecondsLeft);
    note("CountdownHowToExit", m_state.countdownHowToExit, state.countdownHowToExit);
    note("CountdownForced", m_state.countdownForced, state.countdownForced);
    note("CountdownOpenedBy", m_state.countdownOpenedBy, state.countdownOpenedBy);
    note("Paused", m_state.paused, state.paused);
    // The state is stored even while unpublished, so the property getters always read the latest
    // one.
    m_state = state;
    // No signal goes out when nothing that is noted has changed.
    if (!m_published || changed.isEmpty()) {
        return;
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // PropertiesChanged carries the interface name, the changed map and an empty list of
    // invalidated properties, as org.freedesktop.DBus.Properties defines it.
    signal << interfaceName << changed << QStringList();
    m_bus.send(signal);
}

void ReservationControl::Arm() {
    passOnFromOwnUser(true);
}

void ReservationControl::Disarm() {
    passOnFromOwnUser(false);
}

void ReservationControl::passOnFromOwnUser(bool arm) {
    // A call made in-process rather than over D-Bus runs the request at once, without any user
    // check, and its Answer is dropped. With no request set, nothing happens.
    if (!calledFromDBus()) {
        if (m_request) {
            m_request(arm);
        }
        return;
    }
    // With a delayed reply QtDBus sends nothing when the slot returns; the reply sent from the
    // lambda is the only one. message() and connection() hold only during this slot, so both are
    // copied now.
    setDelayedReply(true);
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    QDBusMessage ask = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                      QStringLiteral("GetConnectionUnixUser"));
    // GetConnectionUnixUser takes the sender's bus name.
    ask << call.service();
    // The watcher is a child of this object, so if the object goes first the answer is never
    // handled.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, askUserTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, call, bus, arm](QDBusPendingCallWatcher *answered) mutable {
                // The watcher is still emitting finished, so it must not be deleted here.
                answered->deleteLater();
                const QDBusPendingReply<uint> user = *answered;
                const QString refusal = refusalFor(user, call);
                if (!refusal.isEmpty()) {
                    Q_EMIT callRefused(refusal);
                    bus.send(call.createErrorReply(QDBusError::AccessDenied, refusal));
                    return;
                }
                // The request runs only once the user check has passed. Without a request the
                // caller is told Done.
                bus.send(replyFor(call, m_request ? m_request(arm) : Answer::Done));
            });
}

// A caller must never be told that it stopped, or started, what it did not.
QDBusMessage ReservationControl::replyFor(const QDBusMessage &call, Answer answer) {
    // Done falls through to a plain reply. Each of the other answers becomes an error reply under
    // its own error name, so the caller can tell what did not happen.
    switch (answer) {
    case Answer::Done:
        break;
    case Answer::CountdownRunning:
        return call.createErrorReply(
            countdownRunningError,
            QStringLiteral("a countdown is running; it was not armed again"));
    case Answer::RequestSent:
        return call.createErrorReply(
            requestSentError,
            QStringLiteral("disarmed, but the countdown had already sent its exit "
                           "request, which cannot be called back"));
    }
    return call.createReply();
}

} // namespace platform
