// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

// Modal dialogs run their own event loop inside the call that opens them, so
// a test reaches them from a timer. (Message boxes: NoticeWatcher.)

// Runs action once on the first modal widget of type T to come up (polling
// every 10 ms); gives up silently after timeoutMs, leaving the test to fail on
// what did not happen.
template <class T> void onModal(std::function<void(T *)> action, int timeoutMs = 10000) {
    auto *poll = new QTimer(qApp);
    auto remaining = std::make_shared<int>(timeoutMs / 10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action, remaining] {
        auto *widget = qobject_cast<T *>(QApplication::activeModalWidget());
        if (widget && widget->isVisible()) {
            poll->deleteLater();
            poll->stop();
            action(widget);
        } else if (--*remaining <= 0) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}
