// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "addin/CaptionTarget.h"
#include "ui/SetupRules.h"
#include "ui/SetupServices.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The setup dialog: edits the settings, those of the exit and, in a group of
// its own, what else keeps the machine from counting as idle. Only OK changes
// them (and saves them at once); Cancel, Esc, the title bar's close button
// and a close request from the window manager leave everything as it was.
class frmSetup : public QDialog, public CaptionTarget {
    Q_OBJECT
public:
    // Loading the dialog: add-in captions, the main window's icon, and a place
    // centred left to right and 1000 twips above the middle of the screen.
    frmSetup(const SetupServices &services, QWidget *mainWindow);

    // Fills the controls from Options.
    void setOptions2Form();
    // Copies the controls into Options.
    void setForm2Options();
    // Shows the range message when val lies outside fromVal..toVal, then puts
    // the focus back on setControl.
    void chkFromTo(double val, int fromVal, int toVal, QWidget *setControl);
    // The code of a typed character as it may reach a number box: unchanged
    // for a digit or backspace; 0, with a beep, for anything else.
    int chkNumericInput(int &KeyAscii);

    void applyCaption(int messageNumber, const QString &text) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct NumberBox {
        QLineEdit *box;
        SetupRules::Range range;
    };

    void createControls();
    QGroupBox *addFrame(const char *name, const QString &title, double left, double top,
                        double width, double height);
    QLabel *addCaption(int index, const QString &text, QGroupBox *frame, double left, double top,
                       double width);
    QLineEdit *addNumberBox(const char *name, QGroupBox *frame, double left, double top,
                            double width = 615);
    void createActivityControls();
    QCheckBox *addCheckBox(const char *name, const QString &caption, double top);
    void setFocusOrder();
    void showTestModeNote();
    // Offers suspend and hibernate only where the system allows them, and
    // says why not on the option otherwise.
    void showSleepAvailability();
    QString setupText(int messageNumber, const QString &builtIn) const;
    const NumberBox *numberBoxFor(const QObject *object) const;
    bool filterKeyPress(QKeyEvent *event);
    void txtLostFocus(const NumberBox &number);
    void btnOK_Click();
    void btnCancel_Click();

    SetupServices m_services;

    QGroupBox *fraCPUusageChk = nullptr;
    QGroupBox *fraHowToExit = nullptr;
    QGroupBox *fraStartExit = nullptr;
    QGroupBox *fraCountDown = nullptr;
    QGroupBox *fraWaitFor = nullptr;
    QLabel *lblCaptions[12] = {};
    QLineEdit *txtCPUchkInterval = nullptr;
    QLineEdit *txtStartExitRate = nullptr;
    QLineEdit *txtStartExitSec = nullptr;
    QLineEdit *txtCountdownSec = nullptr;
    // Shut down, restart, suspend, hibernate.
    QRadioButton *optHowExit[4] = {};
    QCheckBox *chkForceExit = nullptr;
    // Says that the test mode is on, while neither option is chosen.
    QLabel *lblTestMode = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QLineEdit *txtNetworkKBps = nullptr;
    QLineEdit *txtDiskKBps = nullptr;
    QCheckBox *chkInhibitors = nullptr;
    QCheckBox *chkRemoteLogins = nullptr;
    QCheckBox *chkUserInput = nullptr;

    NumberBox m_numberBoxes[SetupRules::numberFieldCount] = {};
    QString m_testModeToolTip;
    // A range message is on its way: a click on OK or Cancel that took the
    // focus from the box does not take effect.
    bool m_rangeMessagePending = false;
    // The focus is being put back after a range message; the box it leaves is
    // not checked, so two bad boxes cannot send the focus back and forth.
    bool m_returningFocus = false;
};
