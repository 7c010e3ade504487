// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/DesktopNotice.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Makes a countdown impossible to miss: its window on top of every window and
// on every workspace, marked urgent, and a notice on the desktop beside it.
// When it is to leave the keyboard where it is, the window (and a main window
// restored with it) refuses the focus until it is on the screen, and takes it
// again once it is, for the person who comes to it. Gone, it takes the
// notice down and hands the focus back.
class CountDownAttention : public QObject {
public:
    // notice may be null: then no notice is shown.
    CountDownAttention(QWidget &window, QWidget *mainWindow, platform::DesktopNotice *notice);
    ~CountDownAttention() override;

    // Before the window shows: asks for every workspace and, with
    // leaveKeyboard, shows it without taking the focus; urgency follows once
    // it is on the screen.
    void callFor(bool leaveKeyboard);

    // onAction runs when the person picks the notice's action.
    void showNotice(const platform::DesktopNotice::Content &content,
                    std::function<void()> onAction);
    void updateNotice(const QString &text);
    void withdrawNotice();
    bool noticeShown() const { return m_noticeShown; }

    // A minimized main window about to be restored for a countdown the
    // person did not open would take the keyboard; it refuses it until the
    // countdown is on the screen.
    static void keepFromKeyboard(QWidget &mainWindow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void acceptFocusAgain();

    QWidget &m_window;
    QPointer<QWidget> m_mainWindow;
    platform::DesktopNotice *m_notice;
    bool m_noticeShown = false;
    bool m_leavesTheKeyboard = false;
};
