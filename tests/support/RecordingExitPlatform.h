/*
 * A scripted ExitPlatform for tests. A test sets the public result fields before running the code
 * under test, then compares calls against the expected sequence; calls is the ordered log to which
 * each override appends one formatted line. Every result defaults to 1, which these overrides pass
 * back unchanged, and the version query reports the Win32 Windows platform. The two fixed handles
 * let the log show which handle each later call received, and exitFlags keeps the ExitWindowsEx
 * flags as numbers for direct checks.
 */
#pragma once

#include "platform/ExitPlatform.h"

#include <QString>
#include <QStringList>

#include <vector>

// An ExitPlatform that answers from fixed values and writes down every call,
// with the arguments that matter, as one line each.
class RecordingExitPlatform : public ExitPlatform {
public:
    std::uint32_t platformId = VER_PLATFORM_WIN32_WINDOWS;
    std::int32_t versionResult = 1;
    std::int32_t tokenResult = 1;
    std::int32_t lookupResult = 1;
    std::int32_t adjustResult = 1;
    ExitRequestResult exitResult{1, QString()};

    QStringList calls;
    std::vector<std::uint32_t> exitFlags;

    static constexpr Handle processHandle = -1;
    static constexpr Handle tokenHandle = 0x7A;

    std::int32_t GetVersionEx(OsVersionInfo &info) override {
        calls << QStringLiteral("GetVersionEx(size=%1)").arg(info.dwOSVersionInfoSize);
        // A failing version query leaves info as the caller filled it, so code that reads
        // dwPlatformId after a failure sees its own value.
        if (versionResult != 0) {
            info.dwPlatformId = platformId;
        }
        return versionResult;
    }

    Handle GetCurrentProcess() override {
        calls << QStringLiteral("GetCurrentProcess");
        return processHandle;
    }

    std::int32_t OpenProcessToken(Handle process, std::uint32_t desiredAccess,
                                  Handle &token) override {
        // The access mask is logged as eight zero-padded hex digits, e.g. 40 becomes 0x00000028.
        calls << QStringLiteral("OpenProcessToken(%1,0x%2)")
                     .arg(process)
                     .arg(desiredAccess, 8, 16, QLatin1Char('0'));
        // On failure the token is set to 0 rather than tokenHandle, so the log tells apart later
        // calls made with the returned token.
        token = tokenResult != 0 ? tokenHandle : 0;
        return tokenResult;
    }

    std::int32_t LookupPrivilegeValue(const char *systemName, const char *name,
                                      Luid &luid) override {
        calls << QStringLiteral("LookupPrivilegeValue(%1,%2)")
                     .arg(systemName ? QString::fromLatin1(systemName) : QStringLiteral("null"),
                          QString::fromLatin1(name));
        luid = Luid{19, 0}; // the shutdown privilege's LUID on Windows NT
        return lookupResult;
    }

    std::int32_t AdjustTokenPrivileges(Handle token, bool disableAllPrivileges,
                                       const TokenPrivileges &newState, std::uint32_t bufferLength,
                                       TokenPrivileges *previousState,
                                       std::uint32_t *returnLength) override {
        // Only the first privilege entry is logged, and the two out-pointers are logged as state
        // and length or as null, never their contents.
        calls << QStringLiteral("AdjustTokenPrivileges(%1,%2,count=%3,luid=%4,attr=%5,%6,%7,%8)")
                     .arg(token)
                     .arg(disableAllPrivileges)
                     .arg(newState.PrivilegeCount)
                     .arg(newState.Privileges[0].Luid.LowPart)
                     .arg(newState.Privileges[0].Attributes)
                     .arg(bufferLength)
                     .arg(previousState ? "state" : "null", returnLength ? "length" : "null");
        return adjustResult;
    }

    std::int32_t CloseHandle(Handle handle) override {
        calls << QStringLiteral("CloseHandle(%1)").arg(handle);
        return 1;
    }

    ExitRequestResult ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) override {
        calls << QStringLiteral("ExitWindowsEx(%1,%2)").arg(flags).arg(reserved);
        exitFlags.push_back(flags);
        return exitResult;
    }
};
