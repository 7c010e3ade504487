// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ExitReservationMonitor.h"
#include "core/MonitorStatus.h"
#include "core/MonitorView.h"
#include "platform/desktop/ReservationControl.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

struct Options;
class ActivitySource;
class ShownCountdown;
namespace platform {
class SuspendClock;
} // namespace platform

// The exit reservation as the program holds it: the monitor, whose ticks
// come from its activity source, the dialog the monitor rests for, and the state of it all in one
// record. The window shows it and forwards clicks; the bus service and the
// command line arm and disarm it beside the window, not through it. The
// countdown is the window's to show: the reservation says when it is due,
// and the window tells it while one shows.
class Reservation : public QObject, private MonitorView {
    Q_OBJECT
public:
    using LogLine = ExitReservationMonitor::LogLine;
    using Answer = platform::ReservationControl::Answer;

    // log: where the lines on the reservation go (by default the system log
    // and standard error).
    Reservation(const Options &options, ActivitySource &activity,
                platform::SuspendClock &suspendClock, LogLine log = {}, QObject *parent = nullptr);
    ~Reservation() override;

    bool isArmed() const;
    // The monitor's state, with the countdown that shows and the dialog the
    // monitor rests for.
    const MonitorStatus &status() const { return m_status; }
    // The usage figure as shown: a number, a dash without one, nothing before
    // the first tick.
    const QString &usageText() const { return m_usageText; }
    const ExitReservationMonitor &monitor() const { return *m_monitor; }

    // The reading the first tick compares with, once the settings are read.
    void takeStartReading();

    // Arm (true) or Disarm (false) asked by another program or the command
    // line: arming is refused while a countdown shows; disarming cancels one.
    Answer armFromOutside(bool arm);

    // What the view tells of the countdown it shows, from the moment it opens
    // until it has closed; shown stays reachable until then.
    void countdownShown(const MonitorStatus::Countdown &countdown, ShownCountdown &shown);
    void countdownCounted(double secondsLeft);
    // The count ran out and the request went out: it cannot be called back.
    void countdownRequestSent();
    void countdownClosed();

public Q_SLOTS:
    void arm();
    void disarm();
    // The reserve button.
    void toggle();
    // The monitor rests, for a dialog (reason "setup", "version", told in the
    // status) or for the run-now countdown and the closing window (no
    // reason), and runs again: its ticks start their interval afresh.
    void pause(const QString &reason);
    void resume();
    // New settings: a new interval starts running ticks afresh.
    void applyOptions();

Q_SIGNALS:
    void statusChanged(const MonitorStatus &status);
    void usageChanged(const QString &usageText);
    void armedChanged(bool armed);
    // The idle time is reached: the view opens the monitor's countdown now,
    // modally, and returns once it has closed. The ticks go on meanwhile,
    // and watch the countdown.
    void countdownDue();

private:
    // MonitorView
    void showArmed(bool armed) override;
    void showUsage(const QString &usageText) override;
    void showStatus(const MonitorStatus &status) override;
    void startCountDown() override;
    bool withdrawCountDown() override;

    // Tells the state when it changed.
    void publish();

    LogLine m_log;
    std::unique_ptr<ExitReservationMonitor> m_monitor;
    bool m_armed = false;
    QString m_usageText;
    // The parts of the state: the monitor's, the countdown that shows and
    // the dialog the monitor rests for; and the whole as told last.
    MonitorStatus m_monitorStatus;
    std::optional<MonitorStatus::Countdown> m_countdown;
    ShownCountdown *m_shown = nullptr;
    QString m_paused;
    MonitorStatus m_status;
};
