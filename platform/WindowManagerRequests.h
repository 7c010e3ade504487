#pragma once

class QWindow;

// Requests to the window manager that Qt makes no call for. Each does nothing
// where the windowing system is not X11 (offscreen, Wayland).
namespace platform {

// Shows the window on every workspace, so that a window that must not be
// missed is there whichever workspace the person is on. Call it before the
// window is first shown, and again once it is on the screen: window managers
// differ in which of the two they heed.
void showOnEveryWorkspace(QWindow &window);

// Marks the window urgent, so that the window manager and the task bar flash
// it until the person comes to it. Call it once the window is shown.
void askForAttention(QWindow &window);

} // namespace platform
