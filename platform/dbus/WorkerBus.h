// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dbus/BusConnector.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QString>

#include <chrono>
#include <optional>

namespace platform {

// A bus as the activity readings use it, from a worker thread that may wait:
// connected when first needed, within the reading's deadline, and kept. A
// bus that is not there at all is looked for again only after a while, so
// that a machine without one costs nothing per reading; one that failed or
// did not answer is tried again at the next reading.
class WorkerBus {
public:
    enum class State { Connected, Absent, Failed };

    // What became of a method call.
    enum class Answer {
        Reply,     // the service answered
        NoService, // nobody here offers it: no such name, object or method
        Failed,    // an error, or no answer in time
    };

    explicit WorkerBus(BusConnector::Bus bus);

    // Connected, or why not (problem()).
    State connect(const QDeadlineTimer &deadline);
    QString problem() const { return m_problem; }
    // The connection, for subscribing to signals. Only after connect() said
    // Connected.
    QDBusConnection connection() const { return *m_connection; }

    // Sends a method call that may not start a service, answered by the
    // deadline. Only after connect() said Connected.
    QDBusPendingCall send(const QString &service, const QString &path, const QString &interface,
                          const QString &method, const QList<QVariant> &arguments,
                          const QDeadlineTimer &deadline) const;
    // The same for org.freedesktop.DBus.Properties.Get.
    QDBusPendingCall getProperty(const QString &service, const QString &path,
                                 const QString &interface, const QString &property,
                                 const QDeadlineTimer &deadline) const;

    // Waits for the call's reply.
    static QDBusMessage replyOf(QDBusPendingCall &call);
    static Answer answerOf(const QDBusMessage &reply);
    // "Name: message" of an error reply.
    static QString errorText(const QDBusMessage &reply);

    // How long a bus that was not there is left alone.
    static constexpr std::chrono::seconds absentRetry{30};

private:
    BusConnector::Bus m_bus;
    std::optional<QDBusConnection> m_connection;
    State m_state = State::Failed;
    QString m_problem;
    std::optional<std::chrono::steady_clock::time_point> m_lastAttempt;
};

} // namespace platform
