// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SessionManagement.h"

#include "ui/frmMainForm.h"

#include <QApplication>
#include <QEvent>
#include <QSessionManager>

SessionManagement::SessionManagement(QApplication &app, frmMainForm &mainForm)
    : QObject(&app), m_mainForm(mainForm) {
    // A checkpoint asks for the data (commit), the state, or both, as the
    // person chose; the settings are both to Zelk.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, this,
                     [this](QSessionManager &) { m_mainForm.saveSettingsNow(); });
    QObject::connect(&app, &QGuiApplication::saveStateRequest, this,
                     [this](QSessionManager &) { m_mainForm.saveSettingsNow(); });
    app.installEventFilter(this);
}

bool SessionManagement::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Quit) {
        m_mainForm.closeOnRequest();
    }
    return QObject::eventFilter(watched, event);
}
