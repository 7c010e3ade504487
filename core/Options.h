// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivitySettings.h"
#include "core/ActivityTexts.h"

// The user settings that steer the monitor and the exit. The program keeps
// exactly one instance for its whole run; everything that needs it gets a
// reference. The member defaults are the ones the settings loader falls back to
// for keys missing from zelk.ini.
//
// Numbers are doubles on purpose: values read from a hand-edited zelk.ini may
// carry fractions and are used as they are, without rounding.
struct Options {
    double IntervalSec = 3;    // seconds one monitor tick stands for
    double StartExitSec = 10;  // seconds the usage must stay low
    double StartExitRate = 15; // percent the busiest processor may be busy in an idle tick
    double CountDownSec = 10;  // length of the countdown in seconds
    double HowToExit = 1;      // an ExitMode, held as a number
    bool ForceExit = true;     // end the session without asking other applications

    // What else keeps the machine from counting as idle: a value for each
    // condition of ActivityConditionRows ("network": more than this many KB,
    // of 1000 bytes, a second; "inhibitor": 1 for on), by its name. A
    // threshold of 0 or less, or a switch that is off, leaves it out.
    ActivitySettings activity{};

    // Not a setting: the words the readings and the status line use for
    // people, from the message file; never saved in zelk.ini. The readings
    // get them with the rest of each tick's copy.
    ActivityTexts activityTexts{};
};
