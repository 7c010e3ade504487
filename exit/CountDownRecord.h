// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ExitWay.h"

#include <QString>

#include <optional>

// One line in the system log and on standard error for each decision about a
// countdown, so that "why did my machine switch off, or not?" has an answer
// afterwards: what opened it (and on what grounds), what it was to do, and
// what called it off.
namespace CountDownRecord {

// Opened by the monitor: lowSeconds at or below threshold percent, the last
// reading (none when it could not be read).
QString byMonitor(double lowSeconds, double threshold, std::optional<int> lastReading);
// Opened from the run-now menu, where chosen was picked.
QString fromRunNowMenu(ExitMode chosen);

// The countdown starts: seconds of it, then the way to end.
void started(double seconds, const ExitWay &way, const QString &openedBy);

enum class CancelledBy { Button, Key, Notification, Resume, CommandLine };

// The countdown is called off. detail: how a resume was noticed.
void cancelled(CancelledBy by, const QString &detail = QString());

// The machine is going to sleep (the way given): the program runs on.
void sleepAccepted(const ExitWay &way);

// The program ends while the count runs.
void endedWithTheProgram();

} // namespace CountDownRecord
