// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dbus/WorkerBus.h"

#include "platform/dbus/DBusCall.h"

#include <algorithm>

namespace platform {

namespace {

// Passes the remaining time as a QtDBus timeout in milliseconds. An expired deadline (0 remaining)
// still gives 1 ms, and anything over an hour is cut to 3,600,000.
int timeoutOf(const QDeadlineTimer &deadline) {
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, 3'600'000));
}

} // namespace

WorkerBus::WorkerBus(BusConnector::Bus bus) : m_bus(bus) {
}

WorkerBus::State WorkerBus::connect(const QDeadlineTimer &deadline) {
    // A kept connection is reused as long as it still reports itself connected.
    if (m_connection && m_connection->isConnected()) {
        return State::Connected;
    }
    const auto now = std::chrono::steady_clock::now();
    // Only Absent is rate-limited; Failed tries again every time. Example: Absent at t=0 s; a
    // reading at t=10 s returns Absent without trying, and one at t=31 s tries again.
    if (m_state == State::Absent && m_lastAttempt && now - *m_lastAttempt < absentRetry) {
        return State::Absent;
    }
    // Stamped before the attempt, so the 30 s count from its start.
    m_lastAttempt = now;
    const BusConnector::Result result = BusConnector::connectNow(m_bus, timeoutOf(deadline));
    // Overwritten even on failure, together with the reason that problem() reports.
    m_connection = result.connection;
    m_problem = result.detail;
    switch (result.kind) {
    case BusConnector::Result::Kind::Connected:
        m_state = State::Connected;
        break;
    case BusConnector::Result::Kind::Absent:
        m_state = State::Absent;
        break;
    // No answer is treated as Failed, so the next reading tries again instead of waiting
    // absentRetry.
    case BusConnector::Result::Kind::NoAnswer:
    case BusConnector::Result::Kind::Failed:
        m_state = State::Failed;
        break;
    }
    return m_state;
}

QDBusPendingCall WorkerBus::send(const QString &service, const QString &path,
                                 const QString &interface, const QString &method,
                                 const QList<QVariant> &arguments,
                                 const QDeadlineTimer &deadline) const {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // The bus does not start a missing service for this call; it answers with an error, which
    // answerOf reads as NoService.
    message.setAutoStartService(false);
    // No authorization dialog may hold the call up.
    message.setInteractiveAuthorizationAllowed(false);
    // Dereferences the connection without a check, so connect() must have said Connected.
    return m_connection->asyncCall(message, timeoutOf(deadline));
}

QDBusPendingCall WorkerBus::getProperty(const QString &service, const QString &path,
                                        const QString &interface, const QString &property,
                                        const QDeadlineTimer &deadline) const {
    // Properties.Get takes the interface name and the property name as its two arguments.
    return send(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Get"), {interface, property}, deadline);
}

// Blocks the calling thread until the reply or the call's timeout arrives.
QDBusMessage WorkerBus::replyOf(QDBusPendingCall &call) {
    call.waitForFinished();
    return call.reply();
}

WorkerBus::Answer WorkerBus::answerOf(const QDBusMessage &reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return Answer::Reply;
    }
    // Errors that mean no such name, object, interface or method here, or nothing supported. Every
    // other error, timeouts included, is Failed.
    static const QLatin1String notHere[] = {
        QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"),
        QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"),
        QLatin1String("org.freedesktop.DBus.Error.UnknownObject"),
        QLatin1String("org.freedesktop.DBus.Error.UnknownInterface"),
        QLatin1String("org.freedesktop.DBus.Error.NotSupported"),
    };
    const QString error = reply.errorName();
    const bool absent = std::any_of(std::begin(notHere), std::end(notHere),
                                    [&error](QLatin1String name) { return error == name; });
    return absent ? Answer::NoService : Answer::Failed;
}

QString WorkerBus::errorText(const QDBusMessage &reply) {
    return DBusCall::errorText(reply);
}

} // namespace platform
