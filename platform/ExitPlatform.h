#pragma once

#include <QString>

#include <cstdint>

// The system services that end a session, shaped after the Win32 calls the
// exit class was designed around: the version query, the token calls that
// enable the shutdown privilege on Windows NT, and the exit request itself.
// Each call returns non-zero for success, as its Win32 counterpart does.
class ExitPlatform {
public:
    using Handle = std::intptr_t;

    // The Win32 values this interface speaks.
    static constexpr std::uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
    static constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;
    static constexpr std::uint32_t TOKEN_ALL_ACCESS_NT4 = 0x000F00FF;
    static constexpr std::uint32_t SE_PRIVILEGE_ENABLED = 2;
    static constexpr const char *SE_SHUTDOWN_NAME = "SeShutdownPrivilege";
    static constexpr std::uint32_t EWX_LOGOFF = 0;
    static constexpr std::uint32_t EWX_SHUTDOWN = 1;
    static constexpr std::uint32_t EWX_REBOOT = 2;
    static constexpr std::uint32_t EWX_FORCE = 4;
    static constexpr std::uint32_t EWX_POWEROFF = 8;

    // OSVERSIONINFOA: 148 bytes, dwOSVersionInfoSize set by the caller.
    struct OsVersionInfo {
        std::uint32_t dwOSVersionInfoSize = 0;
        std::uint32_t dwMajorVersion = 0;
        std::uint32_t dwMinorVersion = 0;
        std::uint32_t dwBuildNumber = 0;
        std::uint32_t dwPlatformId = 0;
        char szCSDVersion[128] = {};
    };
    static_assert(sizeof(OsVersionInfo) == 148);

    struct Luid {
        std::uint32_t LowPart = 0;
        std::int32_t HighPart = 0;
    };

    struct LuidAndAttributes {
        ExitPlatform::Luid Luid;
        std::uint32_t Attributes = 0;
    };

    // TOKEN_PRIVILEGES with room for exactly one entry.
    struct TokenPrivileges {
        std::uint32_t PrivilegeCount = 0;
        LuidAndAttributes Privileges[1];
    };

    // What became of an exit request: result non-zero when the system took
    // it on, 0 when it refused; then refusalReason says why.
    struct ExitRequestResult {
        std::int32_t result = 0;
        QString refusalReason;
    };

    virtual ~ExitPlatform() = default;

    virtual std::int32_t GetVersionEx(OsVersionInfo &info) = 0;
    virtual Handle GetCurrentProcess() = 0;
    virtual std::int32_t OpenProcessToken(Handle process, std::uint32_t desiredAccess,
                                          Handle &token) = 0;
    // systemName null means the local system.
    virtual std::int32_t LookupPrivilegeValue(const char *systemName, const char *name,
                                              Luid &luid) = 0;
    virtual std::int32_t AdjustTokenPrivileges(Handle token, bool disableAllPrivileges,
                                               const TokenPrivileges &newState,
                                               std::uint32_t bufferLength,
                                               TokenPrivileges *previousState,
                                               std::uint32_t *returnLength) = 0;
    virtual std::int32_t CloseHandle(Handle handle) = 0;
    virtual ExitRequestResult ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) = 0;
};
