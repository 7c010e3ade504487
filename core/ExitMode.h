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

// The mode a countdown from the run-now menu ends in, for the item chosen
// (ShutDown or Restart): in the test mode, Pretend, so that nothing is
// switched off while the user tries Zelk out.
constexpr double runNowMode(ExitMode chosen, double howToExit) {
    return howToExit == exitModeValue(ExitMode::Pretend) ? exitModeValue(ExitMode::Pretend)
                                                         : exitModeValue(chosen);
}
