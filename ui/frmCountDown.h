// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "addin/CaptionTarget.h"
#include "core/SleepCheck.h"
#include "exit/CountDownLogic.h"
#include "exit/CountDownRecord.h"
#include "ui/ClosesOnRequest.h"
#include "ui/CountDownAttention.h"
#include "ui/CountDownServices.h"

#include <QDialog>
#include <QMargins>
#include <QMessageBox>
#include <QTimer>

#include <array>
#include <optional>

class QLabel;
class QPushButton;
class QScreen;

// The countdown dialog: counts whole seconds down and then asks the system to
// shut down or restart, unless the user cancels first.
class frmCountDown : public QDialog, public CaptionTarget, public ClosesOnRequest {
    Q_OBJECT
public:
    // Loading the window: add-in texts, the main window's icon, action texts,
    // centring.
    frmCountDown(const CountDownServices &services, QWidget *mainWindow);
    ~frmCountDown() override;

    // Who opened the countdown: the monitor, while the person may be typing
    // elsewhere, or the person, from the menu.
    enum class OpenedBy { Monitor, Person };

    void doCountDown(double val, const ExitWay &way);
    void endProc();

    // The sequence the main window runs to start a countdown: restore a
    // minimized main window, load the dialog, doCountDown, show it modally.
    // Returns once the dialog has closed without ending the program.
    static void startSequence(QWidget *mainWindow, const CountDownServices &services, double val,
                              const ExitWay &way, OpenedBy openedBy = OpenedBy::Monitor);

    // Makes the countdown impossible to miss once it shows: on top of every
    // window and on every workspace, marked urgent, and told on the desktop.
    // Opened by the monitor it leaves the keyboard where it is, so that keys
    // meant for another application neither cancel it nor get lost. Where the
    // window system cannot keep it so (native Wayland), no button is ready
    // for a stray key instead, and the desktop notice is the reliable sign.
    void callForAttention(OpenedBy openedBy);

    // The sentence the window shows, as one line of text.
    QString sentence() const;
    // What the desktop notice says: the sentence, with the action named even
    // where the window leaves it out.
    QString noticeText() const;

    void applyCaption(int messageNumber, const QString &text) override;

    // Esc does nothing: the count goes on until Cancel or zero.
    void reject() override;

    // The count stops first: it must not reach its end in the moment
    // between closing and going away.
    void closeOnRequest() override;

    // What a call from outside the window did to the countdown.
    enum class StopResult {
        Stopped,     // it was counting, and no request goes out
        RequestOut,  // the request had gone out already and stands
        AlreadyOver, // it had ended (its closing notice shows)
    };
    // Disarmed from the command line: cancelled as by Cancel, with a notice
    // that says so. Returns at once; the notice shows afterwards.
    StopResult cancelFromCommandLine();
    // Somebody at the machine: the countdown closes without a notice, and
    // its desktop notice goes with it. Only while it is counting.
    bool withdraw();

protected:
    // Closing the window from its frame or the window manager would leave a
    // countdown running unseen, so it is refused, as Esc is.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void cdTimer_Timer();
    void btnCancel_Click();
    // The machine woke from a sleep: whoever was to be switched off by this
    // countdown may be back at it. Called off as by Cancel.
    void machineResumed(const QString &how);

private:
    void createControls();
    void makeCancelReady();
    void leaveNoButtonReady();
    void setControlFonts();
    void centreOnScreen();
    QMargins frameMargins() const;
    QScreen *targetScreen() const;
    void stopTimer();
    // Tells the seconds left to whoever shows them elsewhere.
    void tellCount();
    // Whether the suspend clock says the machine slept; if so, the countdown
    // is called off.
    bool checkForSleep();
    void showNotice(const QString &text, const QString &title, QMessageBox::Icon icon);
    // Stops a count that runs; what there was to stop.
    StopResult stopCounting();
    void exitAnswered(const CountDownLogic::EndResult &answer);
    void reportFailure(const CountDownLogic::EndResult &answer);
    void sleepAccepted();
    QString cancelMessage() const;
    // A later text of the message file, or the built-in one where it has none.
    QString addinText(int messageNumber, const QString &builtIn) const;
    void unload();

    // Counting; then, in modes 1 and 2, waiting for the answer to the request;
    // then done (a notice, the close).
    enum class Stage { Counting, RequestPending, Done };

    CountDownServices m_services;
    QWidget *m_mainWindow;
    CountDownLogic m_logic;
    QTimer cdTimer;
    Stage m_stage = Stage::Counting;
    std::optional<SleepCheck> m_sleepCheck;
    // Looks for a sleep while the request is pending, when cdTimer is over.
    QTimer m_sleepWatch;
    // What pressed Cancel last: a mouse, a key, or the desktop notification.
    CountDownRecord::CancelledBy m_cancelBy = CountDownRecord::CancelledBy::Button;
    std::array<QLabel *, 3> lblCaptions{};
    QLabel *lblCountTime = nullptr;
    QLabel *lblToDo = nullptr;
    QPushButton *btnCancel = nullptr;
    // The frame margins the window was last centred with; the window manager
    // reports the real ones only after the first show.
    QMargins m_centredWithMargins;
    // The Cancel caption as written, for places that show it as plain text.
    QString m_cancelCaption = QStringLiteral("中止");
    // Made last, gone first: the notice goes and the focus comes back while
    // the controls still exist.
    CountDownAttention m_attention;
};
