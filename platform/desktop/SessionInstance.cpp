// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/SessionInstance.h"

#include "platform/dbus/BusConnector.h"
#include "platform/desktop/LaunchTokens.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>

#include <optional>

namespace platform {

namespace {

const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString applicationInterface = QStringLiteral("org.freedesktop.Application");

// The flag and the answers of org.freedesktop.DBus.RequestName.
constexpr uint doNotQueue = 4;
// Either answer means this connection now holds the name. Any other answer leads to activateOwner.
constexpr uint primaryOwner = 1;
constexpr uint alreadyOwner = 4;

} // namespace

SessionInstance::SessionInstance(const QString &applicationId, const QDBusConnection &bus,
                                 int timeoutMs, QObject *parent)
    : QObject(parent), m_id(applicationId), m_path(objectPathFor(applicationId)), m_bus(bus),
      m_timeoutMs(timeoutMs) {
}

SessionInstance::~SessionInstance() {
    if (m_registered) {
        m_bus.unregisterObject(m_path);
    }
}

QString SessionInstance::objectPathFor(const QString &applicationId) {
    // The id is copied because replace works in place. For example, "io.github.zelk.Zelk" becomes
    // "/io/github/zelk/Zelk".
    return QLatin1Char('/') + QString(applicationId).replace(QLatin1Char('.'), QLatin1Char('/'));
}

QDBusConnection SessionInstance::connectSessionBus(int timeoutMs) {
    std::optional<QDBusConnection> connected;
    QEventLoop loop;
    QObject context;
    BusConnector::connect(BusConnector::Bus::Session, timeoutMs, &context,
                          [&connected, &loop](const BusConnector::Result &result) {
                              // When the callback runs, connected takes the result's connection
                              // and the local loop ends.
                              connected = result.connection;
                              loop.quit();
                          });
    // Blocks here, with events still handled, until the callback quits the loop.
    loop.exec();
    // No connection goes by this name, so it stays unconnected.
    return connected.value_or(QDBusConnection(QStringLiteral("zelk-no-session-bus")));
}

SessionInstance::Claim SessionInstance::claim(const QVariantMap &platformData) {
    if (!m_bus.isConnected()) {
        return Claim::Unknown;
    }
    // The object is in place before the name is ours, so that an Activate
    // sent the moment the name is taken finds it.
    m_registered = m_bus.registerObject(m_path, this, QDBusConnection::ExportScriptableSlots);
    const QDBusMessage reply =
        waitForReply(QDBusMessage::createMethodCall(busService, busPath, busService,
                                                    QStringLiteral("RequestName"))
                     << m_id << doNotQueue);
    // An error reply, a timeout or a reply without arguments all give Unknown, and Zelk runs as if
    // alone.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return Claim::Unknown;
    }
    const uint answer = reply.arguments().constFirst().toUInt();
    if (answer == primaryOwner || answer == alreadyOwner) {
        return Claim::First;
    }
    // Reached only when another connection holds the name.
    return activateOwner(platformData);
}

void SessionInstance::Activate(const QVariantMap &platformData) {
    // Only the activation token is taken from platformData; it is empty when none was given.
    Q_EMIT activationRequested(LaunchTokens::fromPlatformData(platformData).activationToken);
}

SessionInstance::Claim SessionInstance::activateOwner(const QVariantMap &platformData) {
    const QDBusMessage reply =
        waitForReply(QDBusMessage::createMethodCall(m_id, m_path, applicationInterface,
                                                    QStringLiteral("Activate"))
                     << platformData);
    // Any error reply, including the one QtDBus makes when the timeout passes, counts as no
    // answer.
    return reply.type() == QDBusMessage::ReplyMessage ? Claim::HandedOver
                                                      : Claim::OtherDidNotAnswer;
}

// The call runs asynchronously and the local loop keeps the thread's events
// moving; QtDBus ends the call with an error once the timeout has passed.
QDBusMessage SessionInstance::waitForReply(const QDBusMessage &call) {
    QDBusPendingCall pending = m_bus.asyncCall(call, m_timeoutMs);
    // A call that has already finished needs no loop.
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // After a timeout this is an error message, so callers check its type.
    return pending.reply();
}

} // namespace platform
