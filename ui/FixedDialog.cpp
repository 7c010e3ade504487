// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FixedDialog.h"

#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace FixedDialog {

namespace {

// The only states a guarded dialog is brought back from; other state changes leave it alone.
constexpr Qt::WindowStates notNormal =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

// Parented to the dialog, the guard is deleted with it and never outlives the dialog it watches.
class Guard : public QObject {
public:
    explicit Guard(QDialog &dialog) : QObject(&dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == &m_dialog && event->type() == QEvent::WindowStateChange &&
            (m_dialog.windowState() & notNormal)) {
            // From the event loop: the window system is still busy with the
            // change it just reported.
            QTimer::singleShot(0, &m_dialog, [this] {
                // By the time the queued call runs the dialog may have been hidden or closed, and
                // a hidden dialog must stay hidden.
                if (m_dialog.isVisible()) {
                    // Clears only these three bits, keeping any other state the dialog has.
                    m_dialog.setWindowState(m_dialog.windowState() & ~notNormal);
                    m_dialog.show();
                    m_dialog.raise();
                }
            });
        }
        // The event is never consumed, so the dialog itself still sees every state change.
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog &m_dialog;
};

} // namespace

void keepOnScreen(QDialog &dialog) {
    dialog.installEventFilter(new Guard(dialog));
}

} // namespace FixedDialog
