// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "addin/CaptionTarget.h"
#include "core/ExitMode.h"
#include "core/MonitorStatus.h"
#include "core/ShownCountdown.h"
#include "settings/SettingsHome.h"
#include "ui/ClosesOnRequest.h"
#include "ui/CountDownServices.h"
#include "ui/MainFormServices.h"
#include "ui/frmCountDown.h"

#include <QPointF>
#include <QWidget>

#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
namespace platform {
class FileStore;
class ScreenBlanking;
class SleepAvailability;
} // namespace platform
class ExitJob;
class ExitWay;
class Reservation;
class frmSetup;

// The program's main window, a view of the exit reservation: shows the
// processor usage and what the monitor waits for, forwards the reserve
// button to the reservation, opens the setup and version dialogs and the
// countdown, and keeps its position and the settings in zelk.ini. Creating it
// is the program's start-up; closing it ends the program.
class frmMainForm : public QWidget, public CaptionTarget, public ClosesOnRequest {
    Q_OBJECT
public:
    frmMainForm(const MainFormServices &services, Reservation &reservation,
                QWidget *parent = nullptr);
    ~frmMainForm() override;

    void show_SetupForm();
    void setOptions2Form();
    void setFile2Options();
    // Opens the monitor's countdown, modally: the reservation says when.
    void startCountDown();
    void showVersion();
    void SetOptions2File();
    void MakeIniFileName();
    void LoadAddinIcon();
    void startCountDownNow(ExitMode chosen);
    // The countdown that shows, none when null.
    frmCountDown *openCountDown() const;

    // Whether a session manager has accepted a request and Zelk waits for
    // the session, and itself, to end.
    bool isWaitingForSessionEnd() const { return m_sessionEnd != nullptr; }

    // CaptionTarget: message 1 is the frame, 2 the setup button, 5 to 11 the
    // popup menu.
    void applyCaption(int messageNumber, const QString &text) override;

public Q_SLOTS:
    // Ends the program from outside (a termination signal, the end of the
    // desktop session) the way the user's close does: open dialogs close as
    // if cancelled, then this window closes and saves.
    void closeOnRequest() override;
    // Saves the settings as a close would, and goes on running: what the
    // session manager asks for at a checkpoint.
    void saveSettingsNow();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // The window system's expose events of this window.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The countdown that shows, as the reservation reaches it.
    class OpenCountDown : public ShownCountdown {
    public:
        explicit OpenCountDown(const frmMainForm &window) : m_window(window) {}
        bool withdraw() override;
        bool cancelFromOutside() override;

    private:
        const frmMainForm &m_window;
    };

    void showReserveCaption(bool armed);
    void showUsage(const QString &usageText);
    // The usage label's tooltip and accessible description say what the
    // monitor waits for.
    void showStatus(const MonitorStatus &status);
    // Whether a repaint of the usage could be seen: the window is exposed
    // (or not made yet) and the screen neither blanked nor locked.
    bool usageCanBeSeen() const;
    // Shows the latest figure, if it changed since the label last showed one.
    void catchUpWithTheUsage();
    void createControls();
    void createPopupMenu();
    void connectReservation();
    void Form_Load();
    void Menu_popup_now_cmd_Click(ExitMode chosen);
    // The saved position when the window can be reached there, else the
    // centred default.
    void placeReachably(const QPoint &saved);
    // A session manager accepted the request: the window says that Zelk
    // waits for the session to end, and stays usable.
    void awaitSessionEnd(std::unique_ptr<ExitJob> request);
    // The session went on after all (or the manager gave no answer in the
    // end): the notice, and Zelk goes on as before.
    void sessionEndAnswered(const platform::ExitOutcome &answer);
    void stopWaitingForSessionEnd();
    // Offers the sleep items of the run-now menu only where the system
    // allows them, and says why not otherwise.
    void showSleepAvailability();
    QAction *runNowItem(ExitMode mode) const;
    QString mainText(int messageNumber, const QString &builtIn) const;
    // Shows the countdown and tells of it while it shows.
    void runCountDown(const ExitWay &way, frmCountDown::OpenedBy openedBy);

    Options &m_options;
    Reservation &m_reservation;
    SettingsFile &m_settings;
    MessageAddin &m_addin;
    platform::FileStore &m_files;
    SettingsHome m_home;
    std::function<void()> m_beep;
    WindowingRules m_windowing;
    CountDownServices m_countDownServices;
    // The position zelk.ini holds, in twips: saved again as it was where the
    // window system places the window itself.
    QPointF m_positionInFile;

    QGroupBox *fraCPUusage = nullptr;
    QLabel *LblCPUusageRate = nullptr;
    QLabel *lblPercent = nullptr;
    QPushButton *cmdStartExitRsv = nullptr;
    QPushButton *CmdSetup = nullptr;
    QMenu *Menu_popupmenu = nullptr;
    QAction *Menu_setup = nullptr;
    QAction *Menu_VerInfo = nullptr;
    QMenu *Menu_popup_now = nullptr;
    // Indexes 1, 2, 4 and 5: the value of the exit mode each starts.
    QAction *Menu_popup_now_cmd[6] = {};
    platform::SleepAvailability *m_sleep = nullptr;
    platform::ScreenBlanking *m_screen = nullptr;
    // The reserve button's two captions (built in, or from the message add-in).
    QString m_rsvIdleCaption;
    QString m_rsvArmedCaption;
    // The latest usage figure, which the label shows once it can be seen.
    QString m_usageText;
    bool m_watchesExposure = false;
    OpenCountDown m_openCountDown{*this};

    std::unique_ptr<frmSetup> m_setup; // exists only while the dialog is open
    // The accepted request whose session has not ended yet.
    std::unique_ptr<ExitJob> m_sessionEnd;
    bool m_closed = false;
};
