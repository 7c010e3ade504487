// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "addin/CaptionTarget.h"

#include <QDialog>

class MessageAddin;
class QLabel;
class QPushButton;

// The version dialog: the program's name, version and icon, a copyright line
// and the add-in's title. Only its OK button closes it.
class frmAbout : public QDialog, public CaptionTarget {
    Q_OBJECT
public:
    // Loading the dialog: the add-in's title, the main window's icon, the
    // version text, and a place centred on the screen.
    frmAbout(MessageAddin &addin, QWidget *mainWindow);

    // The version as the dialog shows it, e.g. "0.5 (Build 6)".
    static QString versionText(int major, int minor, int revision);

    // CaptionTarget: message 1 is the add-in line.
    void applyCaption(int messageNumber, const QString &text) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    QLabel *addLabel(const char *name, const QString &text, double left, double top, double width,
                     double height);

    QLabel *Pic_Icon = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Lbl_Version = nullptr;
    QLabel *lblCopyright = nullptr;
    QLabel *lblAddinCopyright = nullptr;
    QPushButton *btn_OKbutton = nullptr;
};
