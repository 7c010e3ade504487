// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/X11InputIdle.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {

X11InputIdle::X11InputIdle(QByteArray display) : m_display(std::move(display)) {
}

X11InputIdle::~X11InputIdle() {
    // Closes this object's own connection to the X server. disconnect() does nothing when no
    // connection is open, so it is fine here after an earlier failure.
    disconnect();
}

// Once connected, whether the server has the extension is asked once (libxcb
// keeps the answer).
bool X11InputIdle::connect() {
    // While a connection is open it is reused for every ask. After disconnect() clears
    // m_connection, the next ask opens a new one.
    if (m_connection) {
        return true;
    }
    int screenNumber = 0;
    // xcb_connect gives back a connection object even when it fails, so failure shows only through
    // xcb_connection_has_error. screenNumber receives the screen named in the display, for example
    // 1 for ":0.1".
    m_connection = xcb_connect(m_display.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        m_problem = QStringLiteral("cannot connect to the X server %1")
                        .arg(QString::fromLocal8Bit(m_display));
        // A failed connection must still be released. Clearing m_connection makes answer() report
        // Failed with m_problem.
        disconnect();
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps through the server's screens to the one the display names. For ":0.1" it skips one
    // screen; if fewer screens remain, rem reaches 0.
    for (int skip = 0; skip < screenNumber && screens.rem > 0; ++skip) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        m_problem = QStringLiteral("the X server has no screen %1").arg(screenNumber);
        disconnect();
        return false;
    }
    m_root = screens.data->root;
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(m_connection, &xcb_screensaver_id);
    // A missing extension keeps the connection open. answer() then reports Absent rather than
    // Failed.
    m_hasExtension = extension && extension->present;
    return true;
}

void X11InputIdle::disconnect() {
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
}

void X11InputIdle::ask(const QDeadlineTimer &) {
    // m_asked records whether a question is out; answer() will not wait for a reply to a request
    // that was never sent.
    m_asked = connect() && m_hasExtension;
    if (m_asked) {
        // Only the sequence number is kept. answer() wraps it back into a cookie.
        m_cookie = xcb_screensaver_query_info(m_connection, m_root).sequence;
        // Without the flush the request could sit in libxcb's buffer, and no reply would be ready
        // by the time answer() reads it.
        xcb_flush(m_connection);
    }
}

InputIdleReport X11InputIdle::answer(const QDeadlineTimer &) {
    // The checks run in this order: no connection gives Failed with connect()'s reason, no
    // extension gives Absent, no question gives Failed.
    if (!m_connection) {
        return {InputIdleReport::State::Failed, {}, m_problem};
    }
    if (!m_hasExtension) {
        return {InputIdleReport::State::Absent,
                {},
                QStringLiteral("the X server has no MIT-SCREEN-SAVER extension")};
    }
    if (!m_asked) {
        return {InputIdleReport::State::Failed, {}, QStringLiteral("not asked")};
    }
    xcb_generic_error_t *error = nullptr;
    xcb_screensaver_query_info_reply_t *info = xcb_screensaver_query_info_reply(
        m_connection, xcb_screensaver_query_info_cookie_t{m_cookie}, &error);
    // A null reply with error set means the server refused the request; a null reply with no error
    // means the connection broke.
    if (!info) {
        const QString problem =
            error
                ? QStringLiteral("the X server refused QueryInfo (error %1)").arg(error->error_code)
                : QStringLiteral("the connection to the X server broke");
        // libxcb allocates the error and the reply with malloc, and the caller frees them.
        // free(nullptr) does nothing.
        std::free(error);
        // A broken connection is made anew at the next reading.
        if (xcb_connection_has_error(m_connection)) {
            disconnect();
        }
        return {InputIdleReport::State::Failed, {}, problem};
    }
    const std::chrono::milliseconds idle(info->ms_since_user_input);
    std::free(info);
    return {InputIdleReport::State::Known, idle, QString()};
}

} // namespace platform
