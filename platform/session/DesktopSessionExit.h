#pragma once

#include "platform/session/SessionExit.h"
#include "platform/session/SessionManagerExit.h"

#include <QObject>

namespace platform {

// Ends the session the way the desktop itself does, trying in order:
//   unforced  the desktop session's own manager (SessionManagerExit), which
//             asks every application; only when none runs, systemd-logind
//             after a look at the block locks (LogindExit)
//   forced    systemd-logind directly: no application is asked, no lock
//             consulted
// A suspend or hibernation always goes to systemd-logind, which honours the
// sleep locks unless it is forced.
// Every step has a deadline, the connections to the buses included, and
// nothing waits on the calling thread. Each request, the one it goes to and
// what became of it are written to the system log and to standard error.
class DesktopSessionExit : public QObject, public SessionExit {
    Q_OBJECT
public:
    struct Timeouts {
        int connectMs = 5000;
        int callMs = 10000;
        // How long a session manager may take to end the session after it
        // accepted, before Zelk counts the logout as cancelled.
        int sessionEndMs = 120000;
    };

    explicit DesktopSessionExit(QObject *parent = nullptr);
    explicit DesktopSessionExit(Timeouts timeouts, QObject *parent = nullptr);

    void requestExit(const ExitRequest &request, QObject *receiver, Answer answer) override;

private:
    class Attempt;

    void askSessionManager(Attempt *attempt);
    void askLogind(Attempt *attempt);

    Timeouts m_timeouts;
};

} // namespace platform
