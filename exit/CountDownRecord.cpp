// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/CountDownRecord.h"

#include "core/NumberText.h"
#include "platform/log/SystemLog.h"

namespace CountDownRecord {

QString byMonitor(double lowSeconds, double threshold, std::optional<int> lastReading) {
    return QStringLiteral("opened by the monitor after %1 s at or below %2 % (last reading %3)")
        .arg(NumberText::plainNumber(lowSeconds), NumberText::plainNumber(threshold),
             lastReading ? QString::number(*lastReading) + QStringLiteral(" %")
                         : QStringLiteral("none"));
}

QString fromRunNowMenu(double chosenMode) {
    return QStringLiteral("opened from the run-now menu (%1 chosen)").arg(modeText(chosenMode));
}

void started(double seconds, double how, bool forced, const QString &openedBy) {
    platform::logNotice(QStringLiteral("countdown started: %1 in %2 s, %3; %4")
                            .arg(modeText(how), NumberText::plainNumber(seconds),
                                 forced ? QStringLiteral("forced") : QStringLiteral("not forced"),
                                 openedBy));
}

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

void sleepAccepted(double how) {
    platform::logNotice(
        QStringLiteral("countdown ended: %1 accepted; Zelk runs on, disarmed").arg(modeText(how)));
}

void endedWithTheProgram() {
    platform::logNotice(QStringLiteral("countdown ended: Zelk is closing"));
}

QString modeText(double how) {
    if (how == 1) {
        return QStringLiteral("power off");
    }
    if (how == 2) {
        return QStringLiteral("reboot");
    }
    if (how == 3) {
        return QStringLiteral("pretend (test mode)");
    }
    if (how == 4) {
        return QStringLiteral("suspend");
    }
    if (how == 5) {
        return QStringLiteral("hibernate");
    }
    return QStringLiteral("invalid mode %1").arg(NumberText::plainNumber(how));
}

} // namespace CountDownRecord
