// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ExitWay.h"

#include <QString>

// A way to end in words that are not for people at the machine: the log's,
// which may be reworded, and the scripts', which may not (zelk --status
// prints them, and scripts compare them).
namespace ExitWords {

// "power off", "reboot", "pretend (test mode)", "suspend", "hibernate",
// "invalid mode 7".
QString forLog(const ExitWay &way);

// The exit-mode of --status: "shutdown", "restart", "test", "suspend",
// "hibernate", "invalid".
QString forScripts(const ExitWay &way);

// What a countdown does, in --status's countdown line: "power off",
// "reboot", "pretend (test mode)", "suspend", "hibernate", "invalid mode 7".
QString countdownForScripts(const ExitWay &way);

} // namespace ExitWords
