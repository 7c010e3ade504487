#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Modal dialogs run their own event loop inside the call that opens them, so
// a test reaches them from a timer. Both helpers poll the top modal widget.

// What a message box showed.
struct SeenMessage {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat textFormat;
};

// Closes every message box that comes up, with its OK button, after noting
// what it showed. Lives as long as the test function that creates it.
class MessageBoxCloser : public QObject {
public:
    MessageBoxCloser() {
        connect(&m_poll, &QTimer::timeout, this, &MessageBoxCloser::closeTopMessageBox);
        m_poll.start(10);
    }

    QList<SeenMessage> seen;

private:
    void closeTopMessageBox() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                     box->textFormat()});
        if (QAbstractButton *ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    }

    QTimer m_poll;
};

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
