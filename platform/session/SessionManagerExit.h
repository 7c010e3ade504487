#pragma once

#include "platform/session/SessionExit.h"

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace platform {

// Asks the desktop session's own manager, on the session bus, to end the
// session: it asks every application whether it may close, lets them save
// their work or object, and then logs off, powers off or reboots. The first
// known manager whose name is owned on the bus is used; none asks for a
// confirmation dialog where its interface lets the caller choose.
//   GNOME, Cinnamon, MATE, Budgie  org.gnome.SessionManager
//                                  Logout(1: no confirmation), Shutdown, Reboot
//   KDE Plasma                     org.kde.Shutdown
//                                  logout, logoutAndShutdown, logoutAndReboot
//   Xfce                           org.xfce.SessionManager
//                                  Logout(no dialog, session not saved),
//                                  Shutdown(session not saved), Restart(same)
//   LXQt                           org.lxqt.session
//                                  logout, powerOff, reboot (no reply sent)
// A manager that accepted goes on without Zelk: it closes the applications,
// Zelk among them. Whether an application objects, or the person at the
// machine cancels, none of them tells its callers; so Zelk counts a session
// that still runs sessionEndTimeoutMs after the acceptance as cancelled.
class SessionManagerExit {
public:
    struct Manager {
        QString displayName;
        QString service;
        QString path;
        QString interface;
        QString method;
        QList<QVariant> arguments;
        bool repliesToRequest = true;
    };

    struct Timeouts {
        int callMs = 10000;
        int sessionEndMs = 120000;
    };

    // Called with the manager once the request is on its way.
    using Asking = std::function<void(const Manager &)>;
    // Called once: Refused or NoAnswer when the manager said no or did not
    // answer, Refused when the session outlived the acceptance; not at all
    // while the session is ending. Called with nullopt when no known session
    // manager runs.
    using Done = std::function<void(const std::optional<ExitOutcome> &)>;
    // Called when the manager accepted.
    using Accepted = std::function<void(const Manager &)>;

    static void request(const QDBusConnection &bus, const ExitRequest &request, Timeouts timeouts,
                        QObject *context, Asking asking, Accepted accepted, Done done);

    // The known managers in the order they are tried, each with the call
    // that asks it for this action.
    static QList<Manager> managersFor(ExitAction action);
};

} // namespace platform
