#pragma once

#include "ui/WindowingRules.h"

#include <functional>

class DesktopNotice;
class SessionExit;
class MessageAddin;

// What a countdown needs from the rest of the program: the add-in texts, the
// platform that carries out an exit request, and how to end the program at
// once (no window closes, nothing is saved) after an accepted request. Tests
// replace the last two.
struct CountDownServices {
    MessageAddin &addin;
    SessionExit &exitPlatform;
    std::function<void()> endProgramNow;
    // Tells of the countdown outside its window too; none when null.
    DesktopNotice *desktopNotice = nullptr;
    // What the window system lets the countdown do.
    WindowingRules windowing = {};
};
