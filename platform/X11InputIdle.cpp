/*
 * Reports how long the X server has seen no user input, through the MIT-SCREEN-SAVER QueryInfo
 * request on Qt's xcb connection. ask() sends the request and keeps its sequence number; answer()
 * waits for that reply and turns it into a report. Whether the extension is present is looked up
 * on the first ask() and kept. An answer() before any ask() reports the extension as absent.
 */
#include "platform/X11InputIdle.h"

#include <QGuiApplication>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

X11InputIdle::X11InputIdle(xcb_connection_t *connection, unsigned int rootWindow)
    : m_connection(connection), m_root(rootWindow) {
}

std::optional<X11InputIdle> X11InputIdle::ofQtConnection() {
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return std::nullopt;
    }
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // A setup with no screen leaves no root window to ask about.
    if (screens.rem == 0) {
        return std::nullopt;
    }
    return X11InputIdle(connection, screens.data->root);
}

// The request goes out at once; the reply is waited for in answer(). Whether
// the server has the extension is asked once (libxcb keeps the answer).
void X11InputIdle::ask(const QDeadlineTimer &) {
    if (!m_hasExtension) {
        const xcb_query_extension_reply_t *extension =
            xcb_get_extension_data(m_connection, &xcb_screensaver_id);
        m_hasExtension = extension && extension->present;
    }
    if (*m_hasExtension) {
        // Only the sequence number is kept; answer() rebuilds the cookie from it.
        m_cookie = xcb_screensaver_query_info(m_connection, m_root).sequence;
        xcb_flush(m_connection);
    }
}

InputIdleReport X11InputIdle::answer(const QDeadlineTimer &) {
    if (!m_hasExtension || !*m_hasExtension) {
        return {InputIdleReport::State::Absent,
                {},
                QStringLiteral("the X server has no MIT-SCREEN-SAVER extension")};
    }
    xcb_generic_error_t *error = nullptr;
    xcb_screensaver_query_info_reply_t *info = xcb_screensaver_query_info_reply(
        m_connection, xcb_screensaver_query_info_cookie_t{m_cookie}, &error);
    // A null reply with no error means the connection broke; the error, like the reply, is
    // released with free().
    if (!info) {
        const QString problem =
            error
                ? QStringLiteral("the X server refused QueryInfo (error %1)").arg(error->error_code)
                : QStringLiteral("the connection to the X server is broken");
        std::free(error);
        return {InputIdleReport::State::Failed, {}, problem};
    }
    const std::chrono::milliseconds idle(info->ms_since_user_input);
    std::free(info);
    return {InputIdleReport::State::Known, idle, QString()};
}
