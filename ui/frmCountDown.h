#pragma once

#include "addin/CaptionTarget.h"
#include "exit/CountDownLogic.h"
#include "ui/CountDownServices.h"

#include <QDialog>
#include <QMargins>
#include <QMessageBox>
#include <QTimer>

#include <array>

class QLabel;
class QPushButton;
class QScreen;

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

    // Esc does nothing: the count goes on until Cancel or zero.
    void reject() override;

protected:
    // Closing the window from its frame or the window manager would leave a
    // countdown running unseen, so it is refused.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private slots:
    void cdTimer_Timer();
    void btnCancel_Click();

private:
    void createControls();
    void setControlFonts();
    void centreOnScreen();
    QMargins frameMargins() const;
    QScreen *targetScreen() const;
    void stopTimer();
    void showNotice(const QString &text, const QString &title, QMessageBox::Icon icon);
    void exitAnswered(const CountDownLogic::EndResult &answer);
    void reportFailure(const QString &heading, const QString &reason);
    void unload();

    CountDownServices m_services;
    QWidget *m_mainWindow;
    CountDownLogic m_logic;
    QTimer cdTimer;
    std::array<QLabel *, 3> lblCaptions{};
    QLabel *lblCountTime = nullptr;
    QLabel *lblToDo = nullptr;
    QPushButton *btnCancel = nullptr;
    // The frame margins the window was last centred with; the window manager
    // reports the real ones only after the first show.
    QMargins m_centredWithMargins;
};
