// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session/SessionManagerExit.h"

#include "platform/dbus/DBusCall.h"
#include "platform/log/SystemLog.h"

#include <QStringList>
#include <QTimer>

namespace platform {

namespace {

using Manager = SessionManagerExit::Manager;

// The bus daemon's own name, used below as both service and interface for ListNames, which returns
// every name owned on the session bus.
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
// Given as the provider when the failure lies with the session bus itself (the connection or the
// ListNames look-up) rather than with a session manager.
const QString sessionBus = QStringLiteral("the session bus");

// GNOME's Logout mode 1: no confirmation dialog; unlike mode 2 the
// applications are still asked.
constexpr uint gnomeLogoutWithoutConfirmation = 1;
// Xfce's allow_save: whether the list of running applications is saved for
// the next login. Zelk leaves the saved session as the user last left it.
constexpr bool xfceSaveSession = false;

// sent: whether the reply answers the request itself rather than the look-up.
ExitOutcome outcomeOf(const QDBusMessage &reply, bool sent, const QString &provider) {
    // Reached only for replies that are not a ReplyMessage. A timeout or unreachable peer, as
    // DBusCall::isNoAnswer judges it, becomes NoAnswer; any other error reply becomes Refused. The
    // error's name and text are kept for the log.
    ExitOutcome outcome;
    outcome.kind =
        DBusCall::isNoAnswer(reply) ? ExitOutcome::Kind::NoAnswer : ExitOutcome::Kind::Refused;
    outcome.reason = DBusCall::errorText(reply);
    outcome.errorName = reply.errorName();
    outcome.provider = provider;
    outcome.requestSent = sent;
    return outcome;
}

// Suspend and Hibernate yield an empty method name; request never reaches a manager with them,
// since takes() refuses sleep actions.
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

bool isSleep(ExitAction action) {
    return action == ExitAction::Suspend || action == ExitAction::Hibernate;
}

// The manager accepted: the session ends, or, when it still runs
// sessionEndMs later, the logout was called off.
void accepted(const Manager &manager, int sessionEndMs, QObject *context,
              const ExitProvider::Reply &reply) {
    // Answers SessionEnding at once, then arms a timer on context. If the session still runs when
    // it fires, the same reply gets a Refused with sessionWentOn set. With the default 120000 ms
    // the reason reads "120 s later"; 1500 ms would read "1.5 s". If context is destroyed first,
    // the timer never fires, so nothing more is answered.
    ExitOutcome ending;
    ending.kind = ExitOutcome::Kind::SessionEnding;
    ending.provider = manager.displayName;
    ending.requestSent = true;
    reply.answered(ending);
    // manager and reply are captured by value because accepted() returns long before the timer
    // fires.
    QTimer::singleShot(sessionEndMs, context, [sessionEndMs, manager, reply] {
        ExitOutcome outcome;
        outcome.kind = ExitOutcome::Kind::Refused;
        outcome.reason = QStringLiteral("it accepted the request, but the session still runs "
                                        "%1 s later: an application objected or the logout "
                                        "was cancelled")
                             .arg(sessionEndMs / 1000.0);
        outcome.provider = manager.displayName;
        outcome.requestSent = true;
        outcome.sessionWentOn = true;
        reply.answered(outcome);
    });
}

void ask(const QDBusConnection &bus, const Manager &manager, SessionManagerExit::Timeouts timeouts,
         QObject *context, const ExitProvider::Reply &reply) {
    platform::logNotice(QStringLiteral("asking %1 (%2.%3)")
                            .arg(manager.displayName, manager.interface, manager.method));
    // Told before the call goes out, so the caller knows which manager is being asked even if no
    // answer ever comes.
    reply.sending(manager.displayName);
    QDBusMessage message = QDBusMessage::createMethodCall(manager.service, manager.path,
                                                          manager.interface, manager.method);
    message.setArguments(manager.arguments);
    // Only names already owned were picked, so the bus must not start a manager that is not
    // running.
    message.setAutoStartService(false);
    // A manager that sends no reply (LXQt in managersFor) counts as accepted as soon as the
    // message is queued. Only a failure to queue it is refused, with requestSent left false.
    if (!manager.repliesToRequest) {
        if (!bus.send(message)) {
            ExitOutcome outcome;
            outcome.kind = ExitOutcome::Kind::Refused;
            outcome.reason = manager.displayName + QLatin1String(": ") + bus.lastError().message();
            outcome.errorName = bus.lastError().name();
            outcome.provider = manager.displayName;
            reply.answered(outcome);
            return;
        }
        accepted(manager, timeouts.sessionEndMs, context, reply);
        return;
    }
    // The call is bounded by callMs. An error or a timeout here comes after the request went out,
    // so the outcome carries requestSent true.
    DBusCall::send(bus, message, timeouts.callMs, context,
                   [manager, timeouts, context, reply](const QDBusMessage &answer) {
                       if (answer.type() != QDBusMessage::ReplyMessage) {
                           reply.answered(outcomeOf(answer, true, manager.displayName));
                           return;
                       }
                       accepted(manager, timeouts.sessionEndMs, context, reply);
                   });
}

// Asks the first known manager that runs on bus; not here when none does.
void askFirstRunning(const QDBusConnection &bus, const ExitRequest &request,
                     SessionManagerExit::Timeouts timeouts, QObject *context,
                     const ExitProvider::Reply &reply) {
    const QDBusMessage listNames = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                                  QStringLiteral("ListNames"));
    // Built before the look-up and captured by value, so the answer does not depend on request
    // outliving this call.
    const QList<Manager> managers = SessionManagerExit::managersFor(request.action);
    DBusCall::send(bus, listNames, timeouts.callMs, context,
                   [bus, managers, timeouts, context, reply](const QDBusMessage &answer) {
                       if (answer.type() != QDBusMessage::ReplyMessage) {
                           reply.answered(outcomeOf(answer, false, sessionBus));
                           return;
                       }
                       // A reply without a string list as its first argument yields an empty list,
                       // which matches no manager and ends in notHere.
                       const QStringList names = answer.arguments().value(0).toStringList();
                       // The order of managersFor settles which manager is used when several run:
                       // GNOME, then KDE Plasma, Xfce, LXQt.
                       for (const Manager &manager : managers) {
                           if (names.contains(manager.service)) {
                               ask(bus, manager, timeouts, context, reply);
                               return;
                           }
                       }
                       platform::logNotice(
                           QStringLiteral("no session manager runs on the session bus"));
                       // notHere rather than Refused: a session bus with no known manager on it is
                       // treated like having no session bus at all.
                       reply.notHere();
                   });
}

} // namespace

QList<Manager> SessionManagerExit::managersFor(ExitAction action) {
    const QString gnome = QStringLiteral("org.gnome.SessionManager");
    const QString kde = QStringLiteral("org.kde.Shutdown");
    const QString xfce = QStringLiteral("org.xfce.SessionManager");
    const QString lxqt = QStringLiteral("org.lxqt.session");
    // Only Logout takes extra arguments. GNOME gets mode 1. Xfce's Logout gets (false,
    // xfceSaveSession), while its Shutdown and Restart get xfceSaveSession alone. KDE and LXQt get
    // none.
    const bool logOff = action == ExitAction::LogOff;
    // The trailing false on the LXQt entry is repliesToRequest; the other entries keep its default
    // of true.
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

QString SessionManagerExit::name() const {
    return QStringLiteral("the desktop's session manager");
}

// Desktop session managers have no call to put the machine to sleep, and
// every one asks the applications first, which a forced request skips.
bool SessionManagerExit::takes(const ExitRequest &request) const {
    return !request.forced && !isSleep(request.action);
}

void SessionManagerExit::request(const ExitRequest &request, QObject *context, Reply reply) {
    // The lambda captures this copy and not this, so a later change to the provider's timeouts
    // does not affect a request already under way.
    const Timeouts timeouts = m_timeouts;
    BusConnector::connect(
        BusConnector::Bus::Session, timeouts.connectMs, context,
        [request, timeouts, context, reply](const BusConnector::Result &result) {
            using Kind = BusConnector::Result::Kind;
            // No session bus at all means this provider is not here. Any other failure to connect
            // is answered as a failure of the session bus.
            if (result.kind == Kind::Absent) {
                platform::logNotice(QStringLiteral("no session bus (%1)").arg(result.detail));
                reply.notHere();
                return;
            }
            if (result.kind != Kind::Connected) {
                reply.answered(unconnected(result, sessionBus));
                return;
            }
            // Dereferenced only here, after the Connected check.
            askFirstRunning(*result.connection, request, timeouts, context, reply);
        });
}

} // namespace platform
