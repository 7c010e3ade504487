#pragma once

#include "platform/session/SessionExit.h"

#include <QDBusConnection>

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
class LogindExit {
public:
    using Done = std::function<void(const ExitOutcome &)>;
    // Called with the method's name just before the call that asks logind
    // to end the session or stop the system goes out (not for the look-up
    // of the locks before it).
    using Sending = std::function<void(const QString &method)>;

    // done runs once, on context's thread, unless context goes first; so
    // does every further step of the request.
    static void request(const QDBusConnection &bus, const ExitRequest &request, int callTimeoutMs,
                        QObject *context, Sending sending, Done done);

    static constexpr const char *displayName = "systemd-logind";
};

} // namespace platform
