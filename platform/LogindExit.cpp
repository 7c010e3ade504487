#include "platform/LogindExit.h"

#include "platform/DBusCall.h"
#include "platform/LogindInhibitor.h"

#include <QStringList>

#include <memory>

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString busService = QStringLiteral("org.freedesktop.DBus");

// Asks logind to honour block locks even when the caller is root.
constexpr quint64 SD_LOGIND_ROOT_CHECK_INHIBITORS = 1;

QString blockerDescription(const LogindInhibitor &inhibitor) {
    return QStringLiteral("\"%1\" (PID %2) blocks shutdown: %3")
        .arg(inhibitor.who)
        .arg(inhibitor.pid)
        .arg(inhibitor.why);
}

ExitOutcome refused(const QString &reason) {
    return {ExitOutcome::Kind::Refused, reason};
}

ExitOutcome outcomeOf(const QDBusMessage &reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return {ExitOutcome::Kind::Accepted, QString()};
    }
    if (DBusCall::isNoAnswer(reply)) {
        return {ExitOutcome::Kind::NoAnswer, DBusCall::errorText(reply)};
    }
    return refused(DBusCall::errorText(reply));
}

// Logind before version 248 has no ...WithFlags methods; some distributions'
// bus policies still list only the old names, and then the bus itself, not
// logind, answers AccessDenied. A denial from logind (polkit) stands.
bool mayFallBack(const QDBusMessage &reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) {
        return false;
    }
    const QString error = reply.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
        return true;
    }
    return error == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") &&
           reply.service() == busService;
}

// The steps of one request, sharing the connection and the answer.
class Steps : public std::enable_shared_from_this<Steps> {
public:
    Steps(const QDBusConnection &bus, int timeoutMs, QObject *context, LogindExit::Done done)
        : m_bus(bus), m_timeoutMs(timeoutMs), m_context(context), m_done(std::move(done)) {}

    void start(const ExitRequest &request) {
        switch (request.action) {
        case ExitAction::LogOff:
            // "auto" is the caller's own session, or the user's graphical
            // session when the caller runs outside one. Logging off has no
            // locks to honour.
            call(QStringLiteral("TerminateSession"), {QStringLiteral("auto")},
                 [self = shared_from_this()](const QDBusMessage &reply) {
                     self->m_done(outcomeOf(reply));
                 });
            break;
        case ExitAction::PowerOff:
            stopSystem(QStringLiteral("PowerOffWithFlags"), QStringLiteral("PowerOff"),
                       request.forced);
            break;
        case ExitAction::Reboot:
            stopSystem(QStringLiteral("RebootWithFlags"), QStringLiteral("Reboot"), request.forced);
            break;
        }
    }

private:
    void stopSystem(const QString &withFlags, const QString &fallback, bool forced) {
        auto self = shared_from_this();
        auto stop = [self, withFlags, fallback, forced] {
            const quint64 flags = forced ? 0 : SD_LOGIND_ROOT_CHECK_INHIBITORS;
            self->call(withFlags, {QVariant::fromValue(flags)},
                       [self, fallback](const QDBusMessage &reply) {
                           if (!mayFallBack(reply)) {
                               self->m_done(outcomeOf(reply));
                               return;
                           }
                           // The locks were checked already, which is all
                           // the flags add.
                           self->call(fallback, {false}, [self](const QDBusMessage &second) {
                               self->m_done(outcomeOf(second));
                           });
                       });
        };
        if (forced) {
            stop();
        } else {
            checkInhibitorsThen(stop);
        }
    }

    // Goes on when no application holds a block lock on shutdown; refuses,
    // naming the holders, when one does or when the locks cannot be listed:
    // without the list nobody can tell whether an application objects.
    void checkInhibitorsThen(std::function<void()> next) {
        call(QStringLiteral("ListInhibitors"), {},
             [self = shared_from_this(), next](const QDBusMessage &reply) {
                 if (reply.type() != QDBusMessage::ReplyMessage) {
                     self->m_done(outcomeOf(reply));
                     return;
                 }
                 if (reply.signature() != LogindInhibitor::replySignature) {
                     self->m_done(refused(QStringLiteral("Unexpected reply to ListInhibitors: %1")
                                              .arg(reply.signature())));
                     return;
                 }
                 QStringList blockers;
                 for (const LogindInhibitor &inhibitor : LogindInhibitor::listIn(reply)) {
                     if (inhibitor.blocksAnyOf({QLatin1String("shutdown")})) {
                         blockers.append(blockerDescription(inhibitor));
                     }
                 }
                 if (!blockers.isEmpty()) {
                     self->m_done(refused(blockers.join(QLatin1String("; "))));
                     return;
                 }
                 next();
             });
    }

    void call(const QString &method, const QList<QVariant> &arguments, DBusCall::Then then) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(logindService, logindPath, managerInterface, method);
        message.setArguments(arguments);
        message.setInteractiveAuthorizationAllowed(false);
        DBusCall::send(m_bus, message, m_timeoutMs, m_context, std::move(then));
    }

    QDBusConnection m_bus;
    int m_timeoutMs;
    QObject *m_context;
    LogindExit::Done m_done;
};

} // namespace

void LogindExit::request(const QDBusConnection &bus, const ExitRequest &request, int callTimeoutMs,
                         QObject *context, Done done) {
    std::make_shared<Steps>(bus, callTimeoutMs, context, std::move(done))->start(request);
}
