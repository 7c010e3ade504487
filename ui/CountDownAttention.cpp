// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CountDownAttention.h"

#include "platform/desktop/WindowManagerRequests.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

using platform::DesktopNotice;

CountDownAttention::CountDownAttention(QWidget &window, QWidget *mainWindow, DesktopNotice *notice)
    : m_window(window), m_mainWindow(mainWindow), m_notice(notice) {
}

// Closed before it was ever on the screen, the countdown still hands the
// focus back to the main window.
CountDownAttention::~CountDownAttention() {
    withdrawNotice();
    if (m_leavesTheKeyboard) {
        acceptFocusAgain();
    }
}

void CountDownAttention::callFor(bool leaveKeyboard) {
    m_window.setAttribute(Qt::WA_ShowWithoutActivating, leaveKeyboard);
    m_window.winId(); // the window-manager requests go to the native window before it maps
    if (QWindow *window = m_window.windowHandle()) {
        platform::showOnEveryWorkspace(*window);
        // Qt asks the window manager to activate a modal window as soon as it
        // maps, whatever the attribute says. A window that takes no focus
        // refuses that request; once it is on the screen it takes the focus
        // again, for the person who comes to it, and asks for attention
        // instead (eventFilter). Opened by the person, it simply takes the
        // focus.
        m_leavesTheKeyboard = leaveKeyboard;
        window->setFlag(Qt::WindowDoesNotAcceptFocus, leaveKeyboard);
        window->installEventFilter(this);
    }
}

void CountDownAttention::showNotice(const DesktopNotice::Content &content,
                                    std::function<void()> onAction) {
    if (m_notice) {
        m_notice->show(content, std::move(onAction));
        m_noticeShown = true;
    }
}

void CountDownAttention::updateNotice(const QString &text) {
    if (m_noticeShown) {
        m_notice->update(text);
    }
}

void CountDownAttention::withdrawNotice() {
    if (m_noticeShown) {
        m_noticeShown = false;
        m_notice->withdraw();
    }
}

void CountDownAttention::keepFromKeyboard(QWidget &mainWindow) {
    if (mainWindow.windowHandle()) {
        mainWindow.windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    }
}

// The first expose comes once the window manager has the window: the
// activation request Qt made on the way has met a window that refused the
// focus, and the requests about a shown window now reach a window the
// manager knows. (Qt counts a modal window as active once it shows, whichever
// window has the keyboard, so its own alert would never be made.)
bool CountDownAttention::eventFilter(QObject *watched, QEvent *event) {
    QWindow *window = m_window.windowHandle();
    if (watched == window && event->type() == QEvent::Expose && window->isExposed()) {
        window->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            QWindow *shown = m_window.windowHandle();
            platform::showOnEveryWorkspace(*shown);
            if (m_leavesTheKeyboard) {
                acceptFocusAgain();
                platform::askForAttention(*shown);
            }
        });
    }
    return QObject::eventFilter(watched, event);
}

void CountDownAttention::acceptFocusAgain() {
    for (QWidget *widget : {&m_window, m_mainWindow.data()}) {
        if (widget && widget->windowHandle()) {
            widget->windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, false);
        }
    }
}
