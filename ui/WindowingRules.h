// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What Zelk can ask of the window system that shows its windows, decided once
// at start-up from the Qt platform's name.
//
// As an X11 client (and on Qt's offscreen platform) Zelk puts its main window
// where it was, and keeps the countdown above every other window without
// taking the keyboard. As a native Wayland client it can do neither: the
// compositor places the windows, and Qt 6.4 passes neither "stay on top" nor
// "take no focus" to it, so the countdown may get the keyboard of a person
// typing elsewhere and may fall behind the window they click. There the
// countdown that the monitor opens leaves no button ready for a stray key, and
// the saved window position is neither used nor replaced.
class WindowingRules {
public:
    // The rules of X11.
    WindowingRules() = default;

    static WindowingRules forPlatform(const QString &platformName);

    bool isNativeWayland() const { return m_nativeWayland; }

    // Whether Zelk decides where its windows go, so that the main window's
    // position is worth restoring and saving.
    bool placesWindows() const { return !m_nativeWayland; }

    // Whether the countdown stays above the other windows and leaves the
    // keyboard where it is, so that it can keep Cancel ready for the person
    // who switches to it.
    bool keepsCountdownAside() const { return !m_nativeWayland; }

private:
    bool m_nativeWayland = false;
};
