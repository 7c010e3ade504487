// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/InputIdleForSession.h"

#include "platform/desktop/DesktopInputIdle.h"
#include "platform/desktop/X11InputIdle.h"

#include <QGuiApplication>

namespace platform {

namespace {

bool isWaylandSession() {
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

// Qt on xcb in an X11 session: the X server of Qt's display.
std::unique_ptr<InputIdleSource> inputIdleForThisSession() {
    if (!isWaylandSession() && qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
        return std::make_unique<X11InputIdle>(qgetenv("DISPLAY"));
    }
    return std::make_unique<DesktopInputIdle>();
}

} // namespace platform
