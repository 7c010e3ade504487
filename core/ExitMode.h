#pragma once

// The values of Options::HowToExit. The setup dialog offers ShutDown and
// Restart; Pretend and any other value can only come from a hand-edited
// zelk.ini.
enum class ExitMode : int {
    ShutDown = 1,
    Restart = 2,
    Pretend = 3, // the countdown ends with a test notice instead of an exit
};

constexpr double exitModeValue(ExitMode mode) {
    return static_cast<double>(mode);
}
