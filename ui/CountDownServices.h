// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/WindowingRules.h"

#include <functional>
#include <memory>

namespace platform {
class DesktopNotice;
class SessionExit;
class ResumeSignal;
class SuspendClock;
} // namespace platform
class MessageAddin;
class ExitJob;

// What a countdown needs from the rest of the program: the add-in texts, the
// platform that carries out an exit request, and how to end the program at
// once (no window closes, nothing is saved) after an accepted request. Tests
// replace the last two.
struct CountDownServices {
    MessageAddin &addin;
    platform::SessionExit &exitPlatform;
    std::function<void()> endProgramNow;
    // Tells of the countdown outside its window too; none when null.
    platform::DesktopNotice *desktopNotice = nullptr;
    // What the window system lets the countdown do.
    WindowingRules windowing = {};
    // How the countdown notices that the machine slept: the suspend clock,
    // read at every second, and a resume told by the system. Either may be
    // null.
    platform::SuspendClock *suspendClock = nullptr;
    platform::ResumeSignal *resume = nullptr;
    // Takes over a request that a session manager accepted, once the
    // countdown has closed: the session may still go on. Without it the
    // request is dropped with the countdown.
    std::function<void(std::unique_ptr<ExitJob>)> awaitSessionEnd = {};
    // The system accepted a suspend or hibernation: the program runs on, and
    // the reservation stays disarmed with its count cleared.
    std::function<void()> sleepAccepted = {};
    // The seconds left, as the count starts and at every second of it.
    std::function<void(double secondsLeft)> counted = {};
    // The count ran out and the request went out: it cannot be called back.
    std::function<void()> requestSent = {};
};
