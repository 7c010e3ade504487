// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/session/ExitProvider.h"

#include <QList>
#include <QString>
#include <QVariant>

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
// that still runs sessionEndMs after the acceptance as cancelled.
// It takes unforced requests to log off, power off or reboot; without a
// session bus, or without a known manager on it, it is not here.
class SessionManagerExit : public ExitProvider {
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
        int connectMs = 5000;
        int callMs = 10000;
        int sessionEndMs = 120000;
    };

    explicit SessionManagerExit(Timeouts timeouts) : m_timeouts(timeouts) {}

    QString name() const override;
    bool takes(const ExitRequest &request) const override;
    // Answers SessionEnding once a manager accepted; then Refused when the
    // session outlives the acceptance, nothing while it is ending. Refused or
    // NoAnswer when the manager said no or did not answer.
    void request(const ExitRequest &request, QObject *context, Reply reply) override;

    // The known managers in the order they are tried, each with the call
    // that asks it for this action.
    static QList<Manager> managersFor(ExitAction action);

private:
    Timeouts m_timeouts;
};

} // namespace platform
