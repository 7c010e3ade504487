// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityConditionRows.h"

#include <QList>

#include <functional>

struct Options;
class MessageAddin;
namespace platform {
class SleepAvailability;
} // namespace platform

// What the setup dialog needs from the main window that opens it.
struct SetupServices {
    Options &options;
    MessageAddin &addin;
    // Writes the main window's position and all settings to zelk.ini.
    std::function<void()> saveSettings;
    // The sound of a rejected keystroke.
    std::function<void()> beep;
    // Whether the machine may sleep, for the suspend and hibernate options;
    // without it they are not offered.
    platform::SleepAvailability *sleep = nullptr;
    // The conditions whose settings the activity group shows, a row each.
    QList<ActivityConditionRow> conditionRows = ActivityConditionRows::all();
};
