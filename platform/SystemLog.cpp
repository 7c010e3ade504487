/*
 * Sends each notice or warning to syslog, tagged with the process id, and also on to reportError
 * with a "zelk: " prefix.
 */
#include "platform/SystemLog.h"

#include "platform/ErrorReport.h"

#include <mutex>

#include <syslog.h>

namespace platform {

namespace {

void logLine(int priority, const QString &line) {
    static std::once_flag opened;
    // Opened only once, even when several threads log at once.
    std::call_once(opened, [] { ::openlog("zelk", LOG_PID, LOG_USER); });
    ::syslog(priority, "%s", line.toUtf8().constData());
    reportError(QStringLiteral("zelk: ") + line);
}

} // namespace

void logNotice(const QString &line) {
    logLine(LOG_NOTICE, line);
}

void logWarning(const QString &line) {
    logLine(LOG_WARNING, line);
}

} // namespace platform
