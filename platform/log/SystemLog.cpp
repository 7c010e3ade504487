// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/log/SystemLog.h"

#include "platform/log/PlatformLog.h"

#include <mutex>

#include <syslog.h>

namespace platform {

namespace {

void logLine(int priority, const QString &line) {
    static std::once_flag opened;
    // openlog runs once per process, even when several threads log at the same time. syslog gets
    // line as the argument of "%s", so a percent sign inside it is never read as a format.
    std::call_once(opened, [] { ::openlog("zelk", LOG_PID, LOG_USER); });
    ::syslog(priority, "%s", line.toUtf8().constData());
    // Warnings stay warnings in platformLog, and notices go there as info.
    if (priority == LOG_WARNING) {
        qCWarning(platformLog, "zelk: %s", qUtf8Printable(line));
    } else {
        qCInfo(platformLog, "zelk: %s", qUtf8Printable(line));
    }
}

} // namespace

void logNotice(const QString &line) {
    logLine(LOG_NOTICE, line);
}

void logWarning(const QString &line) {
    logLine(LOG_WARNING, line);
}

} // namespace platform
