// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/StatusLine.h"

#include "core/ActivityTexts.h"
#include "core/FormatText.h"
#include "core/MonitorStatus.h"
#include "core/NumberText.h"

namespace StatusLine {

QString text(const MonitorStatus &status, const ActivityTexts &texts) {
    // Holders win over everything else. With three holders, the first one's detail fills
    // holdingMore with "2" as the count of the others. With a single holder, its detail stands
    // alone.
    if (!status.holding.isEmpty()) {
        const QString first = status.holding.constFirst().detail;
        const qsizetype more = status.holding.size() - 1;
        return more > 0 ? FormatText::fill(texts.holdingMore, {first, QString::number(more)})
                        : first;
    }
    // A missing reading is checked first, then disarming, because the idle count at the end needs
    // both.
    if (!status.usagePercent) {
        return texts.waitingForReading;
    }
    if (!status.armed) {
        return texts.idle;
    }
    return FormatText::fill(texts.idleCount, {NumberText::plainNumber(status.lowSeconds),
                                              NumberText::plainNumber(status.startExitSec)});
}

} // namespace StatusLine
