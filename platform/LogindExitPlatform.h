#pragma once

#include "platform/ExitPlatform.h"

#include <QDBusMessage>
#include <QList>
#include <QVariant>

// Ends the session through systemd-logind on the system bus.
//
// A Linux session has no per-process shutdown privilege to switch on: logind
// and polkit decide on each request. So the version query reports a
// Windows 95/98-style platform (VER_PLATFORM_WIN32_WINDOWS) and the exit class
// goes straight to the request; the token calls are there for the interface
// only, do nothing and report failure.
//
// The request never asks for interactive authorization, since nobody may be
// at the machine to type a password, and every call has a timeout.
//   shut down, power off  PowerOffWithFlags (fallback PowerOff)
//   restart               RebootWithFlags (fallback Reboot)
//   log off               TerminateSession("auto")
// Without EWX_FORCE, block locks on shutdown are honoured: a lock found by
// ListInhibitors refuses the request with its holder and reason, and the
// flag SD_LOGIND_ROOT_CHECK_INHIBITORS makes logind check them even for root.
// With EWX_FORCE the locks are not consulted.
class LogindExitPlatform : public ExitPlatform {
public:
    static constexpr int defaultTimeoutMs = 10000;

    explicit LogindExitPlatform(int timeoutMs = defaultTimeoutMs);

    std::int32_t GetVersionEx(OsVersionInfo &info) override;
    Handle GetCurrentProcess() override;
    std::int32_t OpenProcessToken(Handle process, std::uint32_t desiredAccess,
                                  Handle &token) override;
    std::int32_t LookupPrivilegeValue(const char *systemName, const char *name,
                                      Luid &luid) override;
    std::int32_t AdjustTokenPrivileges(Handle token, bool disableAllPrivileges,
                                       const TokenPrivileges &newState, std::uint32_t bufferLength,
                                       TokenPrivileges *previousState,
                                       std::uint32_t *returnLength) override;
    std::int32_t CloseHandle(Handle handle) override;
    ExitRequestResult ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) override;

private:
    ExitRequestResult endSession();
    ExitRequestResult stopSystem(const QString &methodWithFlags, const QString &fallbackMethod,
                                 bool forced);
    // Accepted when no application holds a block lock on shutdown; refused,
    // naming the holders, when one does or when the locks cannot be listed.
    ExitRequestResult checkInhibitors();
    QDBusMessage callManager(const QString &method, const QList<QVariant> &arguments = {});

    static bool mayFallBack(const QDBusMessage &reply);
    static ExitRequestResult outcomeOf(const QDBusMessage &reply);

    int m_timeoutMs;
};
