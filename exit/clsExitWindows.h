#pragma once

#include <QString>

#include <cstdint>

class ExitPlatform;

// Asks the system to log off, shut down, restart or power off, each with or
// without force. The public requests always return 0; the outcome of the last
// platform call is kept in lastResult (non-zero: accepted) and, for a refused
// request, the reason in refusalReason.
class clsExitWindows {
public:
    // Exit flags, as the platform layer receives them.
    static constexpr std::int32_t EWX_LOGOFF = 0;
    static constexpr std::int32_t EWX_SHUTDOWN = 1;
    static constexpr std::int32_t EWX_REBOOT = 2;
    static constexpr std::int32_t EWX_FORCE = 4;
    static constexpr std::int32_t EWX_POWEROFF = 8;

    explicit clsExitWindows(ExitPlatform &platform);

    bool force() const { return m_forceFlags != 0; }
    void setForce(bool value);

    std::int32_t ShutDown();
    std::int32_t LogOff();
    std::int32_t ReBoot();
    std::int32_t PowerOff();

    std::int32_t forceFlags() const { return m_forceFlags; }
    std::int32_t lastResult() const { return m_lastResult; }
    QString refusalReason() const { return m_refusalReason; }

private:
    bool IsWindowsNT();
    std::int32_t DoExitWindows(std::int32_t flags);
    void enableShutdownPrivilege();

    ExitPlatform &m_platform;
    std::int32_t m_forceFlags = 0;
    std::int32_t m_lastResult = 0;
    QString m_refusalReason;
};
