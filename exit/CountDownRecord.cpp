// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/CountDownRecord.h"

#include "core/NumberText.h"
#include "exit/ExitWords.h"
#include "platform/log/SystemLog.h"

namespace CountDownRecord {

// Example: byMonitor(10, 5, 3) gives "…after 10 s at or below 5 % (last reading 3 %)". Without a
// reading, the text ends in "(last reading none)".
QString byMonitor(double lowSeconds, double threshold, std::optional<int> lastReading) {
    return QStringLiteral("opened by the monitor after %1 s at or below %2 % (last reading %3)")
        .arg(NumberText::plainNumber(lowSeconds), NumberText::plainNumber(threshold),
             lastReading ? QString::number(*lastReading) + QStringLiteral(" %")
                         : QStringLiteral("none"));
}

QString fromRunNowMenu(ExitMode chosen) {
    // The chosen mode is logged in the same words as a way made from it, so the menu line and the
    // started line match.
    return QStringLiteral("opened from the run-now menu (%1 chosen)")
        .arg(ExitWords::forLog(ExitWay::of(chosen)));
}

void started(double seconds, const ExitWay &way, const QString &openedBy) {
    // openedBy is appended as given, such as the text from byMonitor or fromRunNowMenu. The count
    // shows its decimals unrounded.
    platform::logNotice(
        QStringLiteral("countdown started: %1 in %2 s, %3; %4")
            .arg(ExitWords::forLog(way), NumberText::plainNumber(seconds),
                 way.forced() ? QStringLiteral("forced") : QStringLiteral("not forced"), openedBy));
}

// Only Resume uses detail. The other causes log a fixed sentence and ignore it.
void cancelled(CancelledBy by, const QString &detail) {
    switch (by) {
    case CancelledBy::Button:
        platform::logNotice(QStringLiteral("countdown cancelled with the 中止 button"));
        break;
    case CancelledBy::Key:
        platform::logNotice(QStringLiteral("countdown cancelled with a key on the 中止 button"));
        break;
    case CancelledBy::Notification:
        platform::logNotice(QStringLiteral("countdown cancelled from the desktop notification"));
        break;
    case CancelledBy::Resume:
        platform::logNotice(
            QStringLiteral("countdown cancelled: the machine resumed from sleep (%1)").arg(detail));
        break;
    case CancelledBy::CommandLine:
        platform::logNotice(QStringLiteral("countdown cancelled from the command line"));
        break;
    }
}

// The way given names the sleep that was accepted.
void sleepAccepted(const ExitWay &way) {
    platform::logNotice(QStringLiteral("countdown ended: %1 accepted; Zelk runs on, disarmed")
                            .arg(ExitWords::forLog(way)));
}

// This line holds no way or count, only the fact that the program is closing.
void endedWithTheProgram() {
    platform::logNotice(QStringLiteral("countdown ended: Zelk is closing"));
}

} // namespace CountDownRecord
