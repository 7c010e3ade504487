// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session/LogindSleepAvailability.h"

#include "platform/dbus/BusConnector.h"
#include "platform/dbus/DBusCall.h"

#include <QDBusMessage>

#include <memory>

namespace platform {

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");

// The word of a reply, empty for an error or anything unexpected.
QString wordOf(const QDBusMessage &reply) {
    // Only a successful reply with one string argument counts; an error, or a reply of signature
    // "b", yields an empty word, which the Answer then carries as it is.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("s")) {
        return QString();
    }
    return reply.arguments().constFirst().toString();
}

} // namespace

LogindSleepAvailability::LogindSleepAvailability(int timeoutMs, QObject *parent)
    : SleepAvailability(parent), m_timeoutMs(timeoutMs) {
}

void LogindSleepAvailability::refresh() {
    // A refresh while one is in flight is dropped, not queued; m_asking is cleared only where
    // setAnswer is called.
    if (m_asking) {
        return;
    }
    m_asking = true;
    BusConnector::connect(
        BusConnector::Bus::System, m_timeoutMs, this, [this](const BusConnector::Result &result) {
            if (result.kind != BusConnector::Result::Kind::Connected) {
                m_asking = false;
                // Without a system bus a default Answer is published at once, in place of the two
                // replies.
                setAnswer({});
                return;
            }
            // Both callbacks fill the same Answer; each lambda holds a copy of the pointer, so it
            // outlives this function.
            auto answer = std::make_shared<Answer>();
            // Each call uses the connection captured by value and passes this object to
            // DBusCall::send as the context.
            auto ask = [this, bus = *result.connection](const QString &method,
                                                        std::function<void(const QString &)> then) {
                QDBusMessage call = QDBusMessage::createMethodCall(logindService, logindPath,
                                                                   managerInterface, method);
                DBusCall::send(bus, call, m_timeoutMs, this,
                               [then](const QDBusMessage &reply) { then(wordOf(reply)); });
            };
            // CanHibernate is sent only after CanSuspend has answered; an error in either still
            // goes on, with an empty word.
            ask(QStringLiteral("CanSuspend"), [this, answer, ask](const QString &word) {
                answer->canSuspend = word;
                ask(QStringLiteral("CanHibernate"), [this, answer](const QString &second) {
                    answer->canHibernate = second;
                    m_asking = false;
                    setAnswer(*answer);
                });
            });
        });
}

} // namespace platform
