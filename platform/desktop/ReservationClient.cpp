// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/ReservationClient.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

namespace platform {

namespace {

// Nobody owns the service name, so no Zelk is running to take the call.
bool isNotRunning(const QDBusMessage &reply) {
    const QString error = reply.errorName();
    return error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

// The call went out and no answer came: the running Zelk may still act on
// it, as it may be busy rather than gone.
bool isNoAnswer(const QDBusMessage &reply) {
    const QString error = reply.errorName();
    return error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           error == QLatin1String("org.freedesktop.DBus.Error.Timeout");
}

// The running Zelk's own errors say in their message what came of the call.
bool isOwnError(const QDBusMessage &reply) {
    const QString error = reply.errorName();
    return error == ReservationControl::countdownRunningError ||
           error == ReservationControl::requestSentError;
}

// Zelk's own errors come first and keep only their message, which says what came of the call.
// Other errors keep "name: message". Example: ServiceUnknown gives NotRunning, NoReply gives
// NoAnswer, and AccessDenied gives Failed.
ReservationClient::Result failed(const QDBusMessage &reply) {
    using Kind = ReservationClient::Result::Kind;
    ReservationClient::Result result;
    if (isOwnError(reply)) {
        result.kind = Kind::Refused;
        result.detail = reply.errorMessage();
        return result;
    }
    result.kind = isNotRunning(reply) ? Kind::NotRunning
                  : isNoAnswer(reply) ? Kind::NoAnswer
                                      : Kind::Failed;
    result.detail = reply.errorName() + QLatin1String(": ") + reply.errorMessage();
    return result;
}

// A property as sent, unwrapped from its variant.
QVariant valueOf(const QVariantMap &properties, const char *name) {
    // GetAll values may arrive wrapped in a QDBusVariant. A name that is missing gives an invalid
    // QVariant, which the readers below turn into false, 0 or an empty string.
    const QVariant value = properties.value(QLatin1String(name));
    if (value.canConvert<QDBusVariant>()) {
        return value.value<QDBusVariant>().variant();
    }
    return value;
}

QStringList stringListOf(const QVariant &value) {
    // A string array that QtDBus left as a QDBusArgument is read out here; anything else is
    // converted directly.
    if (value.canConvert<QDBusArgument>()) {
        QStringList list;
        value.value<QDBusArgument>() >> list;
        return list;
    }
    return value.toStringList();
}

} // namespace

ReservationClient::ReservationClient(const QDBusConnection &bus, const QString &serviceName,
                                     int timeoutMs)
    : m_bus(bus), m_service(serviceName), m_timeoutMs(timeoutMs) {
}

ReservationClient::Result ReservationClient::arm() const {
    return call(QStringLiteral("Arm"));
}

ReservationClient::Result ReservationClient::disarm() const {
    return call(QStringLiteral("Disarm"));
}

ReservationClient::Result ReservationClient::call(const QString &method) const {
    // Blocks the calling thread for up to m_timeoutMs waiting for the reply.
    const QDBusMessage reply =
        m_bus.call(QDBusMessage::createMethodCall(m_service, ReservationControl::objectPath,
                                                  ReservationControl::interfaceName, method),
                   QDBus::Block, m_timeoutMs);
    // Any non-reply, errors and timeouts alike, is sorted by failed().
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return failed(reply);
    }
    Result result;
    result.kind = Result::Kind::Done;
    return result;
}

ReservationClient::Result ReservationClient::status() const {
    QDBusMessage get = QDBusMessage::createMethodCall(
        m_service, ReservationControl::objectPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    // GetAll takes the interface whose properties are wanted and answers with a map from names to
    // variants.
    get << ReservationControl::interfaceName;
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return failed(reply);
    }
    if (reply.signature() != QLatin1String("a{sv}")) {
        // Only the detail is set; the kind stays at Result's default.
        Result result;
        result.detail = QStringLiteral("unexpected reply of signature %1").arg(reply.signature());
        return result;
    }
    QVariantMap properties;
    // The reply's first argument arrives as a QDBusArgument and is read into the map.
    reply.arguments().constFirst().value<QDBusArgument>() >> properties;
    Result result;
    result.kind = Result::Kind::Done;
    ReservationControl::State &state = result.state;
    state.armed = valueOf(properties, "Armed").toBool();
    state.usage = valueOf(properties, "Usage").toInt();
    state.lowSeconds = valueOf(properties, "LowSeconds").toDouble();
    state.startExitSec = valueOf(properties, "StartExitSec").toDouble();
    state.holding = stringListOf(valueOf(properties, "Holding"));
    state.howToExit = valueOf(properties, "HowToExit").toDouble();
    state.forced = valueOf(properties, "Forced").toBool();
    // An older Zelk has no countdown properties: none shows, as far as is
    // known.
    const QVariant secondsLeft = valueOf(properties, "CountdownSecondsLeft");
    state.countdownSecondsLeft = secondsLeft.isValid() ? secondsLeft.toDouble() : -1;
    state.countdownHowToExit = valueOf(properties, "CountdownHowToExit").toDouble();
    state.countdownForced = valueOf(properties, "CountdownForced").toBool();
    state.countdownOpenedBy = valueOf(properties, "CountdownOpenedBy").toString();
    state.paused = valueOf(properties, "Paused").toString();
    return result;
}

} // namespace platform
