/*
 * Chooses the input-idle source for this session: the X11 one when not under Wayland and Qt's
 * connection yields one, otherwise DesktopInputIdle.
 */
#include "platform/InputIdleForSession.h"

#include "platform/DesktopInputIdle.h"
#include "platform/X11InputIdle.h"

namespace {

bool isWaylandSession() {
    // Either sign is enough: a session type of wayland, or any non-empty WAYLAND_DISPLAY.
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

std::unique_ptr<InputIdleSource> inputIdleForThisSession() {
    if (!isWaylandSession()) {
        if (std::optional<X11InputIdle> x11 = X11InputIdle::ofQtConnection()) {
            return std::make_unique<X11InputIdle>(*x11);
        }
    }
    return std::make_unique<DesktopInputIdle>();
}
