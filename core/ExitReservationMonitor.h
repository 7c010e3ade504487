// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivitySource.h"
#include "core/MonitorStatus.h"
#include "core/SleepCheck.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

struct Options;
class MonitorView;
namespace platform {
class SuspendClock;
} // namespace platform

// The exit reservation: armed by the user, it counts consecutive monitor ticks
// that find the machine idle and starts the countdown once those ticks stand
// for Options::StartExitSec seconds. A tick is idle when its reading of every
// activity condition came in time, has a usage figure, and none of the
// conditions holds (Active or Unknown): a busy processor, traffic, an
// application's lock, a remote login, someone at the keyboard. Forced or not,
// the same rule applies: forcing says how the session ends, not whether the
// machine is idle. While the reservation is not armed, nothing is counted,
// and only the processor is read, for the figure the window shows. The
// time since the last input is asked once, at the tick that would complete
// the count, and the count is worth no more idle ticks than it allows.
//
// While the countdown it opened is counting, the monitor watches on: every
// condition is read at least once a second, and a tick that would hold the
// count (someone typing, a transfer, a reading missing) withdraws the
// countdown and arms the reservation again, to count from zero. Once the
// countdown's request has gone out there is nothing left to withdraw.
class ExitReservationMonitor {
public:
    using LogLine = std::function<void(const QString &line)>;

    // log: where the lines on what holds an armed count go (by default the
    // system log and standard error).
    ExitReservationMonitor(const Options &options, ActivitySource &activity, MonitorView &view,
                           platform::SuspendClock &suspendClock, LogLine log = {});
    ~ExitReservationMonitor();
    ExitReservationMonitor(const ExitReservationMonitor &) = delete;
    ExitReservationMonitor &operator=(const ExitReservationMonitor &) = delete;

    bool exitReserved() const { return m_exitReserved; }
    int lowUsageTicks() const { return m_lowUsageTicks; }
    const MonitorStatus &status() const { return m_status; }

    // What the last countdown the monitor opened was opened on: the seconds
    // of idle ticks counted, and the processor usage of the tick that
    // completed them.
    struct Grounds {
        double lowSeconds = 0;
        std::optional<int> lastSample;
    };
    const Grounds &lastGrounds() const { return m_lastGrounds; }

    void setCheckExitRsv(bool flag);
    // Pauses (false) or resumes every activity condition and the ticks.
    void setMonitoringEnabled(bool enabled);
    void setOptions2Real();
    void reserveButtonClicked();
    // A tick: its readings, or nothing when they did not come in time. The
    // activity source calls it.
    void tick(const std::optional<ActivitySource::Readings> &readings);
    // The reading at start-up that the first tick compares with.
    void takeStartReading();
    // The countdown the monitor opened has sent its request: the watch ends.
    void countDownRequestSent();
    // Whether the monitor watches a countdown it opened.
    bool watchesCountDown() const { return m_watch == Watch::Watching; }

    // The longest time between two readings while a countdown is watched.
    static constexpr int watchIntervalMs = 1000;

    // The interval of the ticks now: the settings', or the watch's.
    int currentInterval() const;

    // The timer interval for an IntervalSec: IntervalSec x 1000 ms, rounded
    // half to even, at least shortestTimerMs and at most what a timer
    // accepts.
    static int timerIntervalFor(double intervalSec);
    static constexpr int shortestTimerMs = 500;

private:
    // Tells the source what the next ticks read, how often and with which
    // settings.
    void followPlan();
    ActivitySource::Scope scope() const;
    // Whether every condition counts when read: armed, or watching a
    // countdown.
    bool readsEverything() const;
    // Whether the next idle tick would open the countdown.
    bool nextTickReachesGoal() const;
    // How many idle ticks a quiet time is worth.
    int ticksIn(std::chrono::milliseconds quietFor) const;
    void openCountDown();
    void watchTick(bool idle);
    void applyInterval();
    void readingsArrived(const ActivitySource::Readings &readings);
    void noReading();
    void countTick(bool idle, std::optional<std::chrono::milliseconds> quietFor = std::nullopt);
    void logHolds(const QList<MonitorStatus::Hold> &holding);
    void noteUnavailable(const ActivitySource::Readings &readings);
    // Tells the view of the state when it changed.
    void publish();

    const Options &m_options;
    ActivitySource &m_activity;
    MonitorView &m_view;
    // Idle ticks before a suspend say nothing about the machine after it:
    // whoever woke it may be about to use it.
    SleepCheck m_sleepCheck;
    LogLine m_log;
    bool m_exitReserved = false;
    int m_lowUsageTicks = 0;
    // Whether the source was told a plan: arming before that has no ticks
    // to change.
    bool m_planned = false;
    MonitorStatus m_status;
    std::optional<MonitorStatus> m_shown;
    // What held the armed count at the last tick, as logged, and the
    // conditions deferred at that tick, which keep what was logged of them.
    QList<MonitorStatus::Hold> m_loggedHolds;
    QStringList m_deferred;
    Grounds m_lastGrounds;
    // The monitor's own countdown: none open, open and watched, withdrawn
    // (it closes, and the reservation is armed again), or beyond recall.
    enum class Watch { None, Watching, Withdrawn, Over };
    Watch m_watch = Watch::None;
};
