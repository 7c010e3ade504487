// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "addin/CaptionTarget.h"
#include "core/MonitorStatus.h"
#include "core/MonitorView.h"
#include "platform/desktop/ReservationControl.h"
#include "settings/SettingsHome.h"
#include "ui/ClosesOnRequest.h"
#include "ui/CountDownServices.h"
#include "ui/MainFormServices.h"
#include "ui/frmCountDown.h"

#include <QPointF>
#include <QWidget>

#include <memory>
#include <optional>

class ExitReservationMonitor;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
namespace platform {
class FileStore;
class SleepAvailability;
class SuspendClock;
} // namespace platform
class clsExitWindows;
class frmSetup;

// The program's main window: shows the processor usage, arms and disarms the
// exit reservation, opens the setup and version dialogs and the countdown, and
// keeps its position and the settings in zelk.ini. Creating it is the
// program's start-up; closing it ends the program.
class frmMainForm : public QWidget,
                    public MonitorView,
                    public CaptionTarget,
                    public ClosesOnRequest {
    Q_OBJECT
public:
    explicit frmMainForm(const MainFormServices &services, QWidget *parent = nullptr);
    ~frmMainForm() override;

    void show_SetupForm();
    // Every activity condition rests while a dialog is open, and resumes.
    void setMonitoringEnabled(bool enabled);
    void setOptions2Form();
    void setOptions2Real();
    void setFile2Options();
    void setCheckExitRsv(bool Flag);
    void startCountDown() override;
    bool withdrawCountDown() override;
    void showVersion();
    void SetOptions2File();
    void MakeIniFileName();
    void LoadAddinIcon();
    void startCountDownNow(int howToExit);
    // Arm (true) or Disarm (false) asked by another program: arming waits
    // while a countdown shows; disarming cancels one.
    platform::ReservationControl::Answer armFromOutside(bool arm);
    // The countdown that shows, none when null.
    frmCountDown *openCountDown() const;

    const ExitReservationMonitor &monitor() const { return *m_monitor; }
    // Whether a session manager has accepted a request and Zelk waits for
    // the session, and itself, to end.
    bool isWaitingForSessionEnd() const { return m_sessionEnd != nullptr; }

    // MonitorView
    void showReserveCaption(const QString &caption) override;
    void showUsage(const QString &usageText) override;
    // The usage label's tooltip and accessible description say what the
    // monitor waits for.
    void showStatus(const MonitorStatus &status) override;

    // CaptionTarget: message 1 is the frame, 2 the setup button, 5 to 11 the
    // popup menu.
    void applyCaption(int messageNumber, const QString &text) override;

Q_SIGNALS:
    // The monitor's state changed: armed or not, a reading, the count, a
    // countdown that shows, a dialog the monitor rests for.
    void statusChanged(const MonitorStatus &status);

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

private:
    void createControls();
    void createPopupMenu();
    void Form_Load();
    void Menu_popup_now_cmd_Click(int index);
    // The saved position when the window can be reached there, else the
    // centred default.
    void placeReachably(const QPoint &saved);
    // A session manager accepted the request: the window says that Zelk
    // waits for the session to end, and stays usable.
    void awaitSessionEnd(std::unique_ptr<clsExitWindows> request);
    // The session went on after all (or the manager gave no answer in the
    // end): the notice, and Zelk goes on as before.
    void sessionEndAnswered();
    void stopWaitingForSessionEnd();
    // Offers the sleep items of the run-now menu only where the system
    // allows them, and says why not otherwise.
    void showSleepAvailability();
    QString mainText(int messageNumber, const QString &builtIn) const;
    // Shows the countdown and tells of it while it shows.
    void runCountDown(double how, bool force, frmCountDown::OpenedBy openedBy);
    void countDownCounted(double secondsLeft);
    void countDownRequestSent();
    // The monitor rests while a dialog is open ("setup", "version").
    void pauseFor(const QString &dialog);
    void tellStatus();

    Options &m_options;
    ActivitySource &m_activity;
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
    // Indexes 1, 2, 4 and 5: the exit mode each starts.
    QAction *Menu_popup_now_cmd[6] = {};
    platform::SleepAvailability *m_sleep = nullptr;

    std::unique_ptr<ExitReservationMonitor> m_monitor;
    std::unique_ptr<frmSetup> m_setup; // exists only while the dialog is open
    // The accepted request whose session has not ended yet.
    std::unique_ptr<clsExitWindows> m_sessionEnd;
    bool m_closed = false;
    // What statusChanged tells: the monitor's last state, the countdown that
    // shows and the dialog it rests for.
    MonitorStatus m_monitorStatus;
    std::optional<MonitorStatus::Countdown> m_countdown;
    QString m_paused;
};
