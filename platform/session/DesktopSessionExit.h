// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/session/ExitProvider.h"
#include "platform/session/SessionExit.h"

#include <QObject>

#include <memory>
#include <vector>

namespace platform {

// Ends the session the way the desktop itself does, asking its providers in
// turn: each that takes the request until one answers rather than saying it
// is not here. The providers, in order:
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

    using Providers = std::vector<std::unique_ptr<ExitProvider>>;

    explicit DesktopSessionExit(QObject *parent = nullptr);
    explicit DesktopSessionExit(Timeouts timeouts, QObject *parent = nullptr);
    // Asks these providers instead, in this order.
    explicit DesktopSessionExit(Providers providers, QObject *parent = nullptr);
    ~DesktopSessionExit() override;

    // The desktop's own providers: its session manager, then logind.
    static Providers desktopProviders(Timeouts timeouts);

    void requestExit(const ExitRequest &request, QObject *receiver, Answer answer) override;

private:
    class Attempt;

    // Asks the first provider from index on that takes the request.
    void askFrom(std::size_t index, Attempt *attempt);

    Providers m_providers;
};

} // namespace platform
