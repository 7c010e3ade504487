// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dbus/DBusCall.h"

#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QTimer>

#include <memory>

namespace platform {

namespace {

// Room for QtDBus's own timeout to come first, with its own message.
constexpr int guardMarginMs = 500;

} // namespace

// Whichever comes first, the reply or the guard timer, reaches then; the later one is dropped.
// Both the watcher and the timer are tied to context, so neither calls then once context has been
// destroyed.
void DBusCall::send(const QDBusConnection &bus, const QDBusMessage &call, int timeoutMs,
                    QObject *context, Then then) {
    // Shared by both lambdas through copies of the pointer, so the flag lives until the last of
    // them is gone.
    auto answered = std::make_shared<bool>(false);
    auto finish = [answered, then](const QDBusMessage &reply) {
        if (!*answered) {
            *answered = true;
            then(reply);
        }
    };
    // QtDBus's own timeout says only that no reply came; this says which.
    const QDBusMessage noAnswer = QDBusMessage::createError(
        QDBusError::NoReply,
        QStringLiteral("%1 did not answer %2 within %3 s")
            .arg(call.service(), call.member(), QString::number(timeoutMs / 1000.0)));
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, finish, noAnswer] {
                         // Deletion waits for the event loop, so reading the reply just after it
                         // is still fine.
                         watcher->deleteLater();
                         const QDBusMessage reply = watcher->reply();
                         // A no-answer reply from QtDBus is swapped for the message above, which
                         // names the service and member.
                         finish(isNoAnswer(reply) ? noAnswer : reply);
                     });
    // Fires 500 ms after QtDBus's own timeout, for example at 3500 ms for 3000. It answers only
    // when QtDBus has said nothing by then, for instance on a connection that has stopped working.
    QTimer::singleShot(timeoutMs + guardMarginMs, context,
                       [finish, noAnswer] { finish(noAnswer); });
}

// A message that is neither a reply nor an error counts as no answer, and so do the three timeout
// error names. Any other error is a real answer.
bool DBusCall::isNoAnswer(const QDBusMessage &reply) {
    const QString error = reply.errorName();
    return reply.type() != QDBusMessage::ReplyMessage &&
           (reply.type() != QDBusMessage::ErrorMessage ||
            error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
            error == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
            error == QLatin1String("org.freedesktop.DBus.Error.TimedOut"));
}

QString DBusCall::errorText(const QDBusMessage &reply) {
    return reply.errorName() + QLatin1String(": ") + reply.errorMessage();
}

} // namespace platform
