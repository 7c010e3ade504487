// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWindow;

// Requests to the window manager that Qt makes no call for. Each does nothing
// where the windowing system is neither X11 nor Wayland (offscreen).
namespace platform {

// Shows the window on every workspace, so that a window that must not be
// missed is there whichever workspace the person is on. Call it before the
// window is first shown, and again once it is on the screen: window managers
// differ in which of the two they heed. X11 only.
void showOnEveryWorkspace(QWindow &window);

// Marks the window urgent, so that the window manager and the task bar flash
// it until the person comes to it. Call it once the window is shown. On
// Wayland, where no such mark exists, the window asks to be activated through
// xdg-activation, where the compositor offers it: without a token of the
// person's own input the compositor marks it as demanding attention instead.
void askForAttention(QWindow &window);

// Brings the window to the front with the focus. On Wayland a token from the
// launcher of a second start (activationToken) lets the compositor give the
// focus: Qt's wayland plugin hands the token in XDG_ACTIVATION_TOKEN to
// xdg-activation as it activates the window. A token is for one use, so it
// leaves the environment again. Elsewhere the token is not needed.
void activateWithToken(QWindow &window, const QString &activationToken);

} // namespace platform
