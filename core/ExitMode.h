// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The values of Options::HowToExit. The setup dialog offers ShutDown,
// Restart, Suspend and Hibernate; Pretend and any other value can only come
// from a hand-edited zelk.ini.
enum class ExitMode : int {
    ShutDown = 1,
    Restart = 2,
    Pretend = 3,   // the countdown ends with a test notice instead of an exit
    Suspend = 4,   // the machine sleeps; Zelk runs on after the resume
    Hibernate = 5, // the machine hibernates; Zelk runs on after the resume
};

constexpr double exitModeValue(ExitMode mode) {
    return static_cast<double>(mode);
}

// The mode a countdown from the run-now menu ends in, for the item chosen
// (ShutDown, Restart, Suspend or Hibernate): in the test mode, Pretend, so that nothing is
// switched off while the user tries Zelk out.
constexpr double runNowMode(ExitMode chosen, double howToExit) {
    return howToExit == exitModeValue(ExitMode::Pretend) ? exitModeValue(ExitMode::Pretend)
                                                         : exitModeValue(chosen);
}

// Whether a mode puts the machine to sleep rather than ending the session:
// the program goes on after it.
constexpr bool isSleepMode(double howToExit) {
    return howToExit == exitModeValue(ExitMode::Suspend) ||
           howToExit == exitModeValue(ExitMode::Hibernate);
}
