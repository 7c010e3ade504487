// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowingRules.h"

// Qt's Wayland platforms are named "wayland", "wayland-egl", "wayland-generic"
// and so on; XWayland is reached through "xcb".
WindowingRules WindowingRules::forPlatform(const QString &platformName) {
    WindowingRules rules;
    rules.m_nativeWayland = platformName.startsWith(QLatin1String("wayland"));
    return rules;
}
