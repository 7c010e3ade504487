#pragma once

#include <functional>

struct Options;
class MessageAddin;

// What the setup dialog needs from the main window that opens it.
struct SetupServices {
    Options &options;
    MessageAddin &addin;
    // Writes the main window's position and all settings to zelk.ini.
    std::function<void()> saveSettings;
    // The sound of a rejected keystroke.
    std::function<void()> beep;
};
