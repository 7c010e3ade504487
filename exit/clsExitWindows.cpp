#include "clsExitWindows.h"

#include "platform/ExitPlatform.h"

// The flag words travel unchanged to the platform, so both sides must agree.
static_assert(clsExitWindows::EWX_LOGOFF == ExitPlatform::EWX_LOGOFF);
static_assert(clsExitWindows::EWX_SHUTDOWN == ExitPlatform::EWX_SHUTDOWN);
static_assert(clsExitWindows::EWX_REBOOT == ExitPlatform::EWX_REBOOT);
static_assert(clsExitWindows::EWX_FORCE == ExitPlatform::EWX_FORCE);
static_assert(clsExitWindows::EWX_POWEROFF == ExitPlatform::EWX_POWEROFF);

clsExitWindows::clsExitWindows(ExitPlatform &platform) : m_platform(platform) {
}

void clsExitWindows::setForce(bool value) {
    m_forceFlags = value ? EWX_FORCE : 0;
}

std::int32_t clsExitWindows::ShutDown() {
    return DoExitWindows(EWX_SHUTDOWN);
}

std::int32_t clsExitWindows::LogOff() {
    return DoExitWindows(EWX_LOGOFF);
}

std::int32_t clsExitWindows::ReBoot() {
    return DoExitWindows(EWX_REBOOT);
}

std::int32_t clsExitWindows::PowerOff() {
    return DoExitWindows(EWX_POWEROFF);
}

bool clsExitWindows::IsWindowsNT() {
    ExitPlatform::OsVersionInfo info;
    info.dwOSVersionInfoSize = sizeof(info);
    m_lastResult = m_platform.GetVersionEx(info);
    // A failed query leaves dwPlatformId at 0, which counts as "not NT".
    return info.dwPlatformId == ExitPlatform::VER_PLATFORM_WIN32_NT;
}

// Windows NT refuses an exit request from a process whose token lacks the
// shutdown privilege, so it is switched on first. Every step runs even when
// the one before failed: the exit request then tells whether it mattered.
void clsExitWindows::enableShutdownPrivilege() {
    const ExitPlatform::Handle process = m_platform.GetCurrentProcess();
    ExitPlatform::Handle token = 0;
    m_lastResult = m_platform.OpenProcessToken(process, ExitPlatform::TOKEN_ALL_ACCESS_NT4, token);
    const bool tokenOpened = m_lastResult != 0;

    ExitPlatform::TokenPrivileges privileges;
    m_lastResult = m_platform.LookupPrivilegeValue(nullptr, ExitPlatform::SE_SHUTDOWN_NAME,
                                                   privileges.Privileges[0].Luid);
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = ExitPlatform::SE_PRIVILEGE_ENABLED;
    m_lastResult = m_platform.AdjustTokenPrivileges(token, false, privileges, 0, nullptr, nullptr);

    // The privilege belongs to the process, not to the handle: nothing needs
    // the token afterwards, so it is not left open.
    if (tokenOpened) {
        m_platform.CloseHandle(token);
    }
}

std::int32_t clsExitWindows::DoExitWindows(std::int32_t flags) {
    if (IsWindowsNT()) {
        enableShutdownPrivilege();
    }
    const ExitPlatform::ExitRequestResult outcome =
        m_platform.ExitWindowsEx(static_cast<std::uint32_t>(flags | m_forceFlags), 0);
    m_lastResult = outcome.result;
    m_refusalReason = outcome.result != 0 ? QString() : outcome.refusalReason;
    // Callers learn the outcome from lastResult and refusalReason.
    return 0;
}
