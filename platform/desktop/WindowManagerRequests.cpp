// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/WindowManagerRequests.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

bool isWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

xcb_connection_t *x11Connection() {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// WM_HINTS as ICCCM lays it out: nine 32-bit fields, the flags first.
using WmHints = std::array<std::uint32_t, 9>;
constexpr std::uint32_t urgencyHint = 1U << 8;

WmHints wmHintsOf(xcb_connection_t *connection, xcb_window_t window) {
    WmHints hints{};
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, hints.size());
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply && reply->format == 32) {
        const auto length =
            std::min<std::size_t>(xcb_get_property_value_length(reply), sizeof(hints));
        std::memcpy(hints.data(), xcb_get_property_value(reply), length);
    }
    std::free(reply);
    return hints;
}

constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
constexpr std::uint32_t netWmStateAdd = 1;
constexpr std::uint32_t sourceApplication = 1;

// A request about a shown window, sent to the root window as EWMH asks.
void sendToWindowManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t type,
                         std::initializer_list<std::uint32_t> data) {
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry) {
        return;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(connection, 0, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    std::free(geometry);
}

} // namespace

namespace platform {

// Before the window maps, two properties, for window managers that read
// either: the sticky state, which Qt keeps when it writes the window's other
// states at the first show, and the desktop number that means "all
// desktops". Some window managers put a dialog on its parent's desktop at map
// time whatever these say; once the window is shown, the same two requests go
// to them as messages, which they do follow.
void showOnEveryWorkspace(QWindow &window) {
    xcb_connection_t *connection = x11Connection();
    if (!connection) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t sticky = atomNamed(connection, "_NET_WM_STATE_STICKY");
    const xcb_atom_t desktop = atomNamed(connection, "_NET_WM_DESKTOP");
    if (state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE) {
        return;
    }
    if (window.isVisible()) {
        sendToWindowManager(connection, id, state, {netWmStateAdd, sticky, 0, sourceApplication});
        sendToWindowManager(connection, id, desktop, {allDesktops, sourceApplication});
    } else {
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1,
                            &sticky);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32,
                            1, &allDesktops);
    }
    xcb_flush(connection);
}

// The urgency hint of ICCCM, which window managers and task bars watch; the
// other hints Qt set stay as they are.
void askForAttention(QWindow &window) {
    xcb_connection_t *connection = x11Connection();
    if (!connection) {
        if (isWayland()) {
            window.requestActivate();
        }
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    WmHints hints = wmHintsOf(connection, id);
    hints[0] |= urgencyHint;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                        32, hints.size(), hints.data());
    xcb_flush(connection);
}

void activateWithToken(QWindow &window, const QString &activationToken) {
    const bool handsToken = isWayland() && !activationToken.isEmpty();
    if (handsToken) {
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    }
    window.requestActivate();
    if (handsToken) {
        qunsetenv("XDG_ACTIVATION_TOKEN");
    }
}

} // namespace platform
