// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session/LogindExit.h"

#include "platform/dbus/DBusCall.h"
#include "platform/log/SystemLog.h"
#include "platform/session/LogindInhibitor.h"

#include <QStringList>

#include <memory>

namespace platform {

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString logind = QStringLiteral("systemd-logind");

// Asks logind to honour block locks even when the caller is root.
constexpr quint64 SD_LOGIND_ROOT_CHECK_INHIBITORS = 1;

// One pass: a holder's name or reason that holds "%1" is shown as written.
QString blockerDescription(const LogindInhibitor &inhibitor, QLatin1String what) {
    return QStringLiteral("\"%1\" (PID %2) blocks %3: %4")
        .arg(inhibitor.who, QString::number(inhibitor.pid), what, inhibitor.why);
}

ExitOutcome refused(const QString &reason) {
    ExitOutcome outcome;
    outcome.kind = ExitOutcome::Kind::Refused;
    outcome.reason = reason;
    return outcome;
}

// sent: whether the reply answers the request itself rather than a look-up.
ExitOutcome outcomeOf(const QDBusMessage &reply, bool sent) {
    ExitOutcome outcome;
    outcome.requestSent = sent;
    if (reply.type() == QDBusMessage::ReplyMessage) {
        outcome.kind = ExitOutcome::Kind::Accepted;
        return outcome;
    }
    outcome.kind =
        DBusCall::isNoAnswer(reply) ? ExitOutcome::Kind::NoAnswer : ExitOutcome::Kind::Refused;
    outcome.reason = DBusCall::errorText(reply);
    outcome.errorName = reply.errorName();
    return outcome;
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
    Steps(const QDBusConnection &bus, int timeoutMs, QObject *context, ExitProvider::Reply reply)
        : m_bus(bus), m_timeoutMs(timeoutMs), m_context(context), m_reply(std::move(reply)) {}

    void start(const ExitRequest &request) {
        switch (request.action) {
        case ExitAction::LogOff:
            // "auto" is the caller's own session, or the user's graphical
            // session when the caller runs outside one. Logging off has no
            // locks to honour.
            ask(QStringLiteral("TerminateSession"), {QStringLiteral("auto")},
                [self = shared_from_this()](const QDBusMessage &reply) {
                    self->finish(outcomeOf(reply, true));
                });
            break;
        case ExitAction::PowerOff:
            stopSystem(QStringLiteral("PowerOffWithFlags"), QStringLiteral("PowerOff"),
                       request.forced);
            break;
        case ExitAction::Reboot:
            stopSystem(QStringLiteral("RebootWithFlags"), QStringLiteral("Reboot"), request.forced);
            break;
        case ExitAction::Suspend:
            stopSystem(QStringLiteral("SuspendWithFlags"), QStringLiteral("Suspend"),
                       request.forced, QLatin1String("sleep"));
            break;
        case ExitAction::Hibernate:
            stopSystem(QStringLiteral("HibernateWithFlags"), QStringLiteral("Hibernate"),
                       request.forced, QLatin1String("sleep"));
            break;
        }
    }

private:
    // lockWhat: the kind of block lock that stands against this request.
    void stopSystem(const QString &withFlags, const QString &fallback, bool forced,
                    QLatin1String lockWhat = QLatin1String("shutdown")) {
        auto self = shared_from_this();
        auto stop = [self, withFlags, fallback, forced] {
            const quint64 flags = forced ? 0 : SD_LOGIND_ROOT_CHECK_INHIBITORS;
            self->ask(withFlags, {QVariant::fromValue(flags)},
                      [self, fallback](const QDBusMessage &reply) {
                          if (!mayFallBack(reply)) {
                              self->finish(outcomeOf(reply, true));
                              return;
                          }
                          // The locks were checked already, which is all
                          // the flags add.
                          self->ask(fallback, {false}, [self](const QDBusMessage &second) {
                              self->finish(outcomeOf(second, true));
                          });
                      });
        };
        if (forced) {
            stop();
        } else {
            checkInhibitorsThen(lockWhat, stop);
        }
    }

    // Goes on when no application holds a block lock on shutdown; refuses,
    // naming the holders, when one does or when the locks cannot be listed:
    // without the list nobody can tell whether an application objects.
    void checkInhibitorsThen(QLatin1String lockWhat, std::function<void()> next) {
        call(QStringLiteral("ListInhibitors"), {},
             [self = shared_from_this(), lockWhat, next](const QDBusMessage &reply) {
                 if (reply.type() != QDBusMessage::ReplyMessage) {
                     self->finish(outcomeOf(reply, false));
                     return;
                 }
                 if (reply.signature() != LogindInhibitor::replySignature) {
                     self->finish(refused(QStringLiteral("Unexpected reply to ListInhibitors: %1")
                                              .arg(reply.signature())));
                     return;
                 }
                 QStringList descriptions;
                 QList<ExitBlocker> blockers;
                 for (const LogindInhibitor &inhibitor : LogindInhibitor::listIn(reply)) {
                     if (inhibitor.blocksAnyOf({lockWhat})) {
                         descriptions.append(blockerDescription(inhibitor, lockWhat));
                         blockers.append({inhibitor.who, inhibitor.why, inhibitor.pid});
                     }
                 }
                 if (!blockers.isEmpty()) {
                     ExitOutcome outcome = refused(descriptions.join(QLatin1String("; ")));
                     outcome.blockers = blockers;
                     self->finish(outcome);
                     return;
                 }
                 next();
             });
    }

    // A call that asks logind to end the session or stop the system.
    void ask(const QString &method, const QList<QVariant> &arguments, DBusCall::Then then) {
        m_reply.sending(logind);
        call(method, arguments, std::move(then));
    }

    void finish(ExitOutcome outcome) const {
        outcome.provider = logind;
        m_reply.answered(outcome);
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
    ExitProvider::Reply m_reply;
};

} // namespace

QString LogindExit::name() const {
    return logind;
}

bool LogindExit::takes(const ExitRequest &) const {
    return true;
}

void LogindExit::request(const ExitRequest &request, QObject *context, Reply reply) {
    const Timeouts timeouts = m_timeouts;
    BusConnector::connect(
        BusConnector::Bus::System, timeouts.connectMs, context,
        [request, timeouts, context, reply](const BusConnector::Result &result) {
            if (result.kind != BusConnector::Result::Kind::Connected) {
                reply.answered(unconnected(result, QStringLiteral("the system bus")));
                return;
            }
            platform::logNotice(QStringLiteral("asking %1 (org.freedesktop.login1)").arg(logind));
            std::make_shared<Steps>(*result.connection, timeouts.callMs, context, reply)
                ->start(request);
        });
}

} // namespace platform
