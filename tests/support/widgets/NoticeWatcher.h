// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

// Answers the message boxes a window shows with exec(), so that a widget test
// does not block on them: each new box is written down (its real text,
// title, icon and buttons) and, after holdMs, its OK button is clicked. While
// a box is open, whileOpen runs once, so a test can check what goes on (or
// does not) behind it.
class NoticeWatcher : public QObject {
public:
    struct Notice {
        QString text;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        Qt::TextFormat textFormat = Qt::AutoText;
        // Kept above other windows.
        bool staysOnTop = false;
        qint64 openForMs = 0;
    };

    explicit NoticeWatcher(int holdMs = 0) : m_holdMs(holdMs) {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, &NoticeWatcher::poll);
        m_poll.start();
    }

    QList<Notice> notices;
    std::function<void()> whileOpen;

private:
    void poll() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_current) {
            return;
        }
        m_current = box;
        notices.append({box->text(), box->windowTitle(), box->icon(), box->standardButtons(),
                        box->textFormat(), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
        m_opened.start();
        QTimer::singleShot(m_holdMs, Qt::PreciseTimer, box, [this, box] {
            if (whileOpen) {
                whileOpen();
            }
            notices.last().openForMs = m_opened.elapsed();
            if (QAbstractButton *ok = box->button(QMessageBox::Ok)) {
                ok->click();
            } else {
                box->reject(); // shows up in buttons as a failure of the test
            }
        });
    }

    int m_holdMs;
    QTimer m_poll;
    QPointer<QMessageBox> m_current;
    QElapsedTimer m_opened;
};
