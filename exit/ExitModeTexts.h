// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ExitMode.h"

#include <QString>

// The words people see for each way to end, built in (Japanese). The
// message file replaces them where it has them, each in its own place: the
// countdown's action in [CountDown], the run-now menu's items in [MainForm]
// (msg8 to msg11), the setup dialog's option buttons in [SetupForm] (msg7,
// msg8, msg21, msg22). Empty where a mode has no such place: the test mode
// is neither on the menu nor in the dialog.
namespace ExitModeTexts {

struct Words {
    QString action;   // what the countdown says it will do: "…秒で <action> します"
    QString menuItem; // the run-now menu's item
    QString option;   // the setup dialog's option button
};

const Words &builtIn(ExitMode mode);

} // namespace ExitModeTexts
