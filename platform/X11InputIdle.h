#pragma once

#include "platform/InputIdleSource.h"

#include <optional>

struct xcb_connection_t;

// The X server's idle time (the MIT-SCREEN-SAVER extension), asked on Qt's
// own connection to the X server, which libxcb lets any thread use. Only an
// X11 session may trust it: under XWayland the server sees only the input
// that goes to X programs.
class X11InputIdle : public InputIdleSource {
public:
    // The connection and its first screen's root window; no connection means
    // no X server.
    X11InputIdle(xcb_connection_t *connection, unsigned int rootWindow);

    // On the connection of the running Qt program, when it is on X11; empty
    // otherwise. Call on the window's thread.
    static std::optional<X11InputIdle> ofQtConnection();

    void ask(const QDeadlineTimer &deadline) override;
    InputIdleReport answer(const QDeadlineTimer &deadline) override;

private:
    xcb_connection_t *m_connection;
    unsigned int m_root;
    unsigned int m_cookie = 0;
    std::optional<bool> m_hasExtension;
};
