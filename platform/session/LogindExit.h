// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/session/ExitProvider.h"

namespace platform {

// Ends the session or stops the system through systemd-logind on the system
// bus, without waiting.
//
// No request asks for interactive authorization, since nobody may be at the
// machine to type a password.
//   power off   PowerOffWithFlags (older logind: PowerOff)
//   reboot      RebootWithFlags (older logind: Reboot)
//   log off     TerminateSession("auto")
//   suspend     SuspendWithFlags (older logind: Suspend)
//   hibernate   HibernateWithFlags (older logind: Hibernate)
// Unforced, block locks are honoured (on shutdown, or on sleep for a suspend
// or hibernation): a lock found by ListInhibitors refuses the request with its
// holder and reason, and the flag SD_LOGIND_ROOT_CHECK_INHIBITORS makes
// logind check them even for root.
// Forced, the locks are not consulted and the flags are 0.
// It takes every request and is never "not here": without a system bus the
// request is refused.
class LogindExit : public ExitProvider {
public:
    struct Timeouts {
        int connectMs = 5000;
        int callMs = 10000;
    };

    explicit LogindExit(Timeouts timeouts) : m_timeouts(timeouts) {}

    QString name() const override;
    bool takes(const ExitRequest &request) const override;
    void request(const ExitRequest &request, QObject *context, Reply reply) override;

private:
    Timeouts m_timeouts;
};

} // namespace platform
