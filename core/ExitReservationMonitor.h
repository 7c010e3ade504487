#pragma once

#include "core/UsageSource.h"

#include <QString>

#include <chrono>

struct Options;
class MonitorView;
class SuspendClock;

// The exit reservation: armed by the user, it counts consecutive monitor ticks
// whose usage sample is at or below Options::StartExitRate and starts the
// countdown once those ticks stand for Options::StartExitSec seconds.
class ExitReservationMonitor {
public:
    // A suspend shorter than this cannot be told from a thread that was kept
    // waiting between two clock reads; a real suspend and resume takes longer.
    static constexpr std::chrono::milliseconds shortestSuspend{1000};

    ExitReservationMonitor(const Options &options, UsageSource &usage, MonitorView &view,
                           SuspendClock &suspendClock);
    ~ExitReservationMonitor();
    ExitReservationMonitor(const ExitReservationMonitor &) = delete;
    ExitReservationMonitor &operator=(const ExitReservationMonitor &) = delete;

    bool exitReserved() const { return m_exitReserved; }
    int lowUsageTicks() const { return m_lowUsageTicks; }
    // Whether a tick's sample is being measured.
    bool isSampling() const { return m_sampling; }

    // What the last countdown the monitor opened was opened on: the seconds
    // of low usage counted, and the sample that completed them.
    struct Grounds {
        double lowSeconds = 0;
        UsageSource::Sample lastSample;
    };
    const Grounds &lastGrounds() const { return m_lastGrounds; }

    // The reserve button's two captions (built in, or from the message add-in).
    void setReserveCaptions(const QString &idleCaption, const QString &armedCaption);
    QString rsvIdleCaption() const { return m_rsvIdleCaption; }
    QString rsvArmedCaption() const { return m_rsvArmedCaption; }

    void setCheckExitRsv(bool flag);
    void startCheckCPUusage(bool enabled);
    void setOptions2Real();
    void reserveButtonClicked();
    void tick();

    // The timer interval for an IntervalSec: IntervalSec x 1000 - 500 ms,
    // rounded half to even, kept within what a timer accepts.
    static int timerIntervalFor(double intervalSec);

private:
    void sampleArrived(UsageSource::Sample sample);
    void countSample(UsageSource::Sample sample);
    bool sleptSinceLastSample();

    const Options &m_options;
    UsageSource &m_usage;
    MonitorView &m_view;
    SuspendClock &m_suspendClock;
    std::chrono::milliseconds m_timeSuspended;
    bool m_exitReserved = false;
    int m_lowUsageTicks = 0;
    bool m_timerEnabled = true;
    bool m_sampling = false;
    QString m_rsvIdleCaption;
    QString m_rsvArmedCaption;
    Grounds m_lastGrounds;
};
