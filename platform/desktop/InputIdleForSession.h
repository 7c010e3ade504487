// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/InputIdleSource.h"

#include <memory>

namespace platform {

// Where this desktop session tells the time since the last input: the X
// server in an X11 session; in a Wayland session (also for a program that
// runs through XWayland, whose X server sees only the input that goes to X
// programs) and wherever there is no X server, the desktop's idle monitor
// on the session bus. Call on the window's thread, once the application is
// up.
std::unique_ptr<InputIdleSource> inputIdleForThisSession();

} // namespace platform
