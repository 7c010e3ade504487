#pragma once

#include "addin/CaptionTarget.h"
#include "ui/CountDownServices.h"

#include <QDialog>

// The countdown dialog: counts whole seconds down and then asks the system to
// shut down or restart, unless the user cancels first.
class frmCountDown : public QDialog, public CaptionTarget {
    Q_OBJECT
public:
    // Loading the window: add-in texts, the main window's icon, action texts,
    // centring.
    frmCountDown(const CountDownServices &services, QWidget *mainWindow);

    void doCountDown(double val, double how, bool force);
    void endProc();

    // The sequence the main window runs to start a countdown: restore a
    // minimized main window, load the dialog, doCountDown, show it modally.
    // Returns once the dialog has closed without ending the program.
    static void startSequence(QWidget *mainWindow, const CountDownServices &services, double val,
                              double how, bool force);

    void applyCaption(int messageNumber, const QString &text) override;
};
