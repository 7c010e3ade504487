// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform {

// One line in the system log (syslog, which journald collects) and on
// standard error, so that "why did my machine switch off?" has an answer
// afterwards. Warnings are for what went wrong or was refused.
void logNotice(const QString &line);
void logWarning(const QString &line);

} // namespace platform
