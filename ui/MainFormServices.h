// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FilePath.h"
#include "ui/WindowingRules.h"

#include <QString>

#include <functional>

struct Options;
class SettingsFile;
class MessageAddin;
namespace platform {
class FileStore;
class SessionExit;
class DesktopNotice;
class SuspendClock;
class ResumeSignal;
class ScreenBlanking;
class SleepAvailability;
} // namespace platform

// Everything the main window works with, handed in by whoever creates it: the
// program's real services, or fakes in the tests.
struct MainFormServices {
    Options &options;
    // Tells the countdown that the machine slept between two seconds.
    platform::SuspendClock &suspendClock;
    SettingsFile &settings;
    MessageAddin &addin;
    // Where the window reads and writes its files: zelk.ini, zelkmsg.ini,
    // zelk.ico, and the user's first zelk.ini copied from the program's.
    platform::FileStore &files;
    // Carries out the exit request at the end of a countdown.
    platform::SessionExit &exitPlatform;
    // Ends the program at once after an accepted exit request: no window
    // closes and nothing is saved.
    std::function<void()> endProgramNow;
    // Where zelk.ini, zelkmsg.ini and zelk.ico are looked for; empty means the
    // program's own folder (and, for an installed program, the user's).
    platform::FilePath appFolder = {};
    // The sound of a rejected keystroke; empty means the system beep.
    std::function<void()> beep = {};
    // Tells of a countdown on the desktop as well; none when null.
    platform::DesktopNotice *desktopNotice = nullptr;
    // What the window system lets the windows do.
    WindowingRules windowing = {};
    // Tells that the machine woke from a sleep, which calls a countdown off;
    // none when null (the suspend clock still tells).
    platform::ResumeSignal *resume = nullptr;
    // Whether the machine may sleep: the suspend and hibernate choices are
    // offered only where it may; none when null.
    platform::SleepAvailability *sleep = nullptr;
    // Whether the screen is blanked or locked, when nobody sees the window;
    // none when null (taken as seen).
    platform::ScreenBlanking *screen = nullptr;
};
