// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/InputIdleSource.h"

#include <QByteArray>

#include <memory>

struct xcb_connection_t;

namespace platform {

// The X server's idle time (the MIT-SCREEN-SAVER extension). Only an X11
// session may trust it: under XWayland the server sees only the input that
// goes to X programs.
//
// It asks on a connection to the X server of its own, opened by the thread
// that asks: on Qt's, every reply would also wake Qt's thread that reads the
// server's events. The question goes out in ask() and its answer, there by
// then, is read in answer().
class X11InputIdle : public InputIdleSource {
public:
    // The X server of display (as in DISPLAY).
    explicit X11InputIdle(QByteArray display);
    ~X11InputIdle() override;
    X11InputIdle(const X11InputIdle &) = delete;
    X11InputIdle &operator=(const X11InputIdle &) = delete;

    void ask(const QDeadlineTimer &deadline) override;
    InputIdleReport answer(const QDeadlineTimer &deadline) override;

private:
    bool connect();
    void disconnect();

    QByteArray m_display;
    xcb_connection_t *m_connection = nullptr;
    unsigned int m_root = 0;
    unsigned int m_cookie = 0;
    bool m_asked = false;
    bool m_hasExtension = false;
    QString m_problem;
};

} // namespace platform
