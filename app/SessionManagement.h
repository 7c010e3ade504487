// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QApplication;
class frmMainForm;

// What Zelk does when the desktop's session manager (XSMP, as xsm, or a
// desktop that speaks it) calls:
//   a checkpoint (save yourself)   the settings are saved; Zelk runs on
//   a logout that another          nothing: Zelk runs on, as it did
//     application cancels
//   the end of the session (die)   Zelk closes as the user's close does:
//                                  open dialogs as if cancelled, the
//                                  settings saved
class SessionManagement : public QObject {
    Q_OBJECT
public:
    SessionManagement(QApplication &app, frmMainForm &mainForm);

protected:
    // The session manager's die reaches the application as a quit request,
    // which Qt would give up on as soon as one window (a countdown) refuses
    // to close.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frmMainForm &m_mainForm;
};
