// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
// Opened from the run-now menu, where chosenMode was picked.
QString fromRunNowMenu(double chosenMode);

// The countdown starts: seconds of it, then mode how, forced or not.
void started(double seconds, double how, bool forced, const QString &openedBy);

enum class CancelledBy { Button, Key, Notification, Resume, CommandLine };

// The countdown is called off. detail: how a resume was noticed.
void cancelled(CancelledBy by, const QString &detail = QString());

// The machine is going to sleep (mode how): the program runs on.
void sleepAccepted(double how);

// The program ends while the count runs.
void endedWithTheProgram();

// The words a line uses for a mode: "power off", "reboot", "pretend (test
// mode)", "suspend", "hibernate", "invalid mode 7".
QString modeText(double how);

} // namespace CountDownRecord
