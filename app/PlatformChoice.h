// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Which Qt platform Zelk runs on. Where an X server is at hand (DISPLAY: an
// X11 desktop, or XWayland on a Wayland one), Zelk runs as an X11 client:
// only there can it keep the countdown above the other windows without taking
// the keyboard, and put its window back where it was. A platform chosen for
// every Qt program (QT_QPA_PLATFORM="wayland;xcb", which many Wayland users
// set) does not change that; only a choice made for Zelk itself does: Qt's
// -platform option on Zelk's command line, or ZELK_QPA_PLATFORM.
namespace PlatformChoice {

struct Environment {
    QString display;      // DISPLAY
    QString zelkPlatform; // ZELK_QPA_PLATFORM
};

// Read from the process environment.
Environment fromProcessEnvironment();

// What QT_QPA_PLATFORM is to be set to before Qt starts, or nothing to leave
// Qt its own choice. arguments: the whole command line, the program first.
std::optional<QString> qtPlatformFor(const QStringList &arguments, const Environment &environment);

// What running natively on Wayland costs, told once at start-up.
QString nativeWaylandNote();

} // namespace PlatformChoice
