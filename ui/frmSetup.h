// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "addin/CaptionTarget.h"
#include "core/ActivityConditionRow.h"
#include "ui/SetupRules.h"
#include "ui/SetupServices.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The setup dialog: edits the settings, those of the exit and, in a group of
// its own, what else keeps the machine from counting as idle: a row for each
// row of the activity conditions' table, the group and the dialog as tall as
// they need. Only OK changes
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
    // The controls of one activity condition: a number box with its caption
    // and unit, or a check box.
    struct ActivityRow {
        ActivityConditionRow row;
        QLabel *caption = nullptr;
        QLabel *unit = nullptr;
        QLineEdit *box = nullptr;
        QCheckBox *check = nullptr;
    };

    void createControls();
    QGroupBox *addFrame(const char *name, const QString &title, double left, double top,
                        double width, double height);
    QLabel *addCaption(int index, const QString &text, QGroupBox *frame, double left, double top,
                       double width);
    QLineEdit *addNumberBox(const char *name, QGroupBox *frame, double left, double top,
                            double width = 615);
    void createActivityControls();
    void addActivityNumberBox(ActivityRow &activity, int place);
    void addActivityCheckBox(ActivityRow &activity, int place);
    void applyActivityCaption(int messageNumber, const QString &text);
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
    // 0 to 7 the classic captions and units; then a caption and a unit for
    // each number box of the activity group.
    QList<QLabel *> lblCaptions;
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
    QList<ActivityRow> m_activityRows;

    QList<NumberBox> m_numberBoxes;
    QString m_testModeToolTip;
    // A range message is on its way: a click on OK or Cancel that took the
    // focus from the box does not take effect.
    bool m_rangeMessagePending = false;
    // The focus is being put back after a range message; the box it leaves is
    // not checked, so two bad boxes cannot send the focus back and forth.
    bool m_returningFocus = false;
};
