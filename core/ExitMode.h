// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The values of Options::HowToExit. The setup dialog offers ShutDown,
// Restart, Suspend and Hibernate; Pretend and any other value can only come
// from a hand-edited zelk.ini. ExitWay reads a stored value as a mode.
enum class ExitMode : int {
    ShutDown = 1,
    Restart = 2,
    Pretend = 3,   // the countdown ends with a test notice instead of an exit
    Suspend = 4,   // the machine sleeps; Zelk runs on after the resume
    Hibernate = 5, // the machine hibernates; Zelk runs on after the resume
};

// The number zelk.ini stores for a mode.
constexpr double exitModeValue(ExitMode mode) {
    return static_cast<double>(mode);
}
