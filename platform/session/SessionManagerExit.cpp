#include "platform/session/SessionManagerExit.h"

#include "platform/dbus/DBusCall.h"

#include <QStringList>
#include <QTimer>

namespace platform {

namespace {

using Manager = SessionManagerExit::Manager;

const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");

// GNOME's Logout mode 1: no confirmation dialog; unlike mode 2 the
// applications are still asked.
constexpr uint gnomeLogoutWithoutConfirmation = 1;
// Xfce's allow_save: whether the list of running applications is saved for
// the next login. Zelk leaves the saved session as the user last left it.
constexpr bool xfceSaveSession = false;

// sent: whether the reply answers the request itself rather than the look-up.
ExitOutcome outcomeOf(const QDBusMessage &reply, bool sent) {
    ExitOutcome outcome;
    outcome.kind =
        DBusCall::isNoAnswer(reply) ? ExitOutcome::Kind::NoAnswer : ExitOutcome::Kind::Refused;
    outcome.reason = DBusCall::errorText(reply);
    outcome.errorName = reply.errorName();
    outcome.requestSent = sent;
    return outcome;
}

QString methodFor(ExitAction action, const char *logOff, const char *powerOff, const char *reboot) {
    switch (action) {
    case ExitAction::LogOff:
        return QLatin1String(logOff);
    case ExitAction::PowerOff:
        return QLatin1String(powerOff);
    case ExitAction::Reboot:
        return QLatin1String(reboot);
    case ExitAction::Suspend:
    case ExitAction::Hibernate:
        break; // logind's business alone
    }
    return QString();
}

void awaitEnd(int sessionEndMs, QObject *context, const SessionManagerExit::Done &done) {
    QTimer::singleShot(sessionEndMs, context, [sessionEndMs, done] {
        ExitOutcome outcome;
        outcome.kind = ExitOutcome::Kind::Refused;
        outcome.reason = QStringLiteral("it accepted the request, but the session still runs "
                                        "%1 s later: an application objected or the logout "
                                        "was cancelled")
                             .arg(sessionEndMs / 1000.0);
        outcome.requestSent = true;
        outcome.sessionWentOn = true;
        done(outcome);
    });
}

void ask(const QDBusConnection &bus, const Manager &manager, SessionManagerExit::Timeouts timeouts,
         QObject *context, const SessionManagerExit::Accepted &accepted,
         const SessionManagerExit::Done &done) {
    QDBusMessage message = QDBusMessage::createMethodCall(manager.service, manager.path,
                                                          manager.interface, manager.method);
    message.setArguments(manager.arguments);
    message.setAutoStartService(false);
    if (!manager.repliesToRequest) {
        if (!bus.send(message)) {
            ExitOutcome outcome;
            outcome.kind = ExitOutcome::Kind::Refused;
            outcome.reason = manager.displayName + QLatin1String(": ") + bus.lastError().message();
            outcome.errorName = bus.lastError().name();
            done(outcome);
            return;
        }
        accepted(manager);
        awaitEnd(timeouts.sessionEndMs, context, done);
        return;
    }
    DBusCall::send(bus, message, timeouts.callMs, context,
                   [manager, timeouts, context, accepted, done](const QDBusMessage &reply) {
                       if (reply.type() != QDBusMessage::ReplyMessage) {
                           done(outcomeOf(reply, true));
                           return;
                       }
                       accepted(manager);
                       awaitEnd(timeouts.sessionEndMs, context, done);
                   });
}

} // namespace

QList<Manager> SessionManagerExit::managersFor(ExitAction action) {
    const QString gnome = QStringLiteral("org.gnome.SessionManager");
    const QString kde = QStringLiteral("org.kde.Shutdown");
    const QString xfce = QStringLiteral("org.xfce.SessionManager");
    const QString lxqt = QStringLiteral("org.lxqt.session");
    const bool logOff = action == ExitAction::LogOff;
    return {
        {QStringLiteral("the GNOME session manager"), gnome,
         QStringLiteral("/org/gnome/SessionManager"), gnome,
         methodFor(action, "Logout", "Shutdown", "Reboot"),
         logOff ? QList<QVariant>{gnomeLogoutWithoutConfirmation} : QList<QVariant>{}},
        {QStringLiteral("the KDE Plasma session manager"),
         kde,
         QStringLiteral("/Shutdown"),
         kde,
         methodFor(action, "logout", "logoutAndShutdown", "logoutAndReboot"),
         {}},
        {QStringLiteral("the Xfce session manager"), xfce,
         QStringLiteral("/org/xfce/SessionManager"), QStringLiteral("org.xfce.Session.Manager"),
         methodFor(action, "Logout", "Shutdown", "Restart"),
         logOff ? QList<QVariant>{false, xfceSaveSession} : QList<QVariant>{xfceSaveSession}},
        {QStringLiteral("the LXQt session manager"),
         lxqt,
         QStringLiteral("/LXQtSession"),
         lxqt,
         methodFor(action, "logout", "powerOff", "reboot"),
         {},
         false},
    };
}

void SessionManagerExit::request(const QDBusConnection &bus, const ExitRequest &request,
                                 Timeouts timeouts, QObject *context, Asking asking,
                                 Accepted accepted, Done done) {
    const QDBusMessage listNames = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                                  QStringLiteral("ListNames"));
    const QList<Manager> managers = managersFor(request.action);
    DBusCall::send(
        bus, listNames, timeouts.callMs, context,
        [bus, managers, timeouts, context, asking, accepted, done](const QDBusMessage &reply) {
            if (reply.type() != QDBusMessage::ReplyMessage) {
                done(outcomeOf(reply, false));
                return;
            }
            const QStringList names = reply.arguments().value(0).toStringList();
            for (const Manager &manager : managers) {
                if (names.contains(manager.service)) {
                    asking(manager);
                    ask(bus, manager, timeouts, context, accepted, done);
                    return;
                }
            }
            done(std::nullopt);
        });
}

} // namespace platform
