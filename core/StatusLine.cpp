// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/StatusLine.h"

#include "core/MonitorStatus.h"
#include "core/NumberText.h"

namespace StatusLine {

QString text(const MonitorStatus &status) {
    if (!status.holding.isEmpty()) {
        const QString first = status.holding.constFirst().detail;
        const qsizetype more = status.holding.size() - 1;
        return more > 0 ? QStringLiteral("%1 ほか%2件").arg(first).arg(more) : first;
    }
    if (!status.usagePercent) {
        return QStringLiteral("計測待ち");
    }
    if (!status.armed) {
        return QStringLiteral("低負荷");
    }
    return QStringLiteral("低負荷 %1/%2 秒")
        .arg(NumberText::plainNumber(status.lowSeconds),
             NumberText::plainNumber(status.startExitSec));
}

} // namespace StatusLine
