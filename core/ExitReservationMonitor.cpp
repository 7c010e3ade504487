#include "core/ExitReservationMonitor.h"

#include "core/MonitorView.h"
#include "core/Options.h"
#include "platform/SuspendClock.h"

#include <climits>
#include <cmath>

ExitReservationMonitor::ExitReservationMonitor(const Options &options, UsageSource &usage,
                                               MonitorView &view, SuspendClock &suspendClock)
    : m_options(options), m_usage(usage), m_view(view), m_suspendClock(suspendClock),
      m_timeSuspended(suspendClock.timeSuspended()) {
}

// A sample still being measured must not call back into a monitor that is gone.
ExitReservationMonitor::~ExitReservationMonitor() {
    if (m_sampling) {
        m_usage.cancelSample();
    }
}

void ExitReservationMonitor::setReserveCaptions(const QString &idleCaption,
                                                const QString &armedCaption) {
    m_rsvIdleCaption = idleCaption;
    m_rsvArmedCaption = armedCaption;
}

// Arming or disarming always starts the count afresh, also when the state
// does not change.
void ExitReservationMonitor::setCheckExitRsv(bool flag) {
    m_view.showReserveCaption(flag ? m_rsvArmedCaption : m_rsvIdleCaption);
    m_exitReserved = flag;
    m_lowUsageTicks = 0;
}

// The monitor pauses for a dialog, or stops for good as the window closes. A
// sample being measured is dropped, as if its tick had never come: acting on
// it later could open the countdown over that dialog, or after the close.
void ExitReservationMonitor::startCheckCPUusage(bool enabled) {
    if (!enabled && m_sampling) {
        m_usage.cancelSample();
        m_sampling = false;
    }
    m_timerEnabled = enabled;
    m_view.setTimerEnabled(enabled);
}

void ExitReservationMonitor::setOptions2Real() {
    m_view.setTimerInterval(timerIntervalFor(m_options.IntervalSec));
}

void ExitReservationMonitor::reserveButtonClicked() {
    setCheckExitRsv(!m_exitReserved);
}

// A tick starts the sample and returns to the event loop; the rest of the
// tick runs when the sample arrives. The timer waits meanwhile, so that the
// next interval runs from the end of this sample, and a tick that still comes
// while it is measured (the timer enabled again in between) starts no second
// one.
void ExitReservationMonitor::tick() {
    if (m_sampling) {
        return;
    }
    m_sampling = true;
    m_view.setTimerEnabled(false);
    m_usage.getCPUusage([this](UsageSource::Sample sample) { sampleArrived(sample); });
}

// The countdown opens modally inside this call while the timer keeps running,
// so further ticks arrive before it returns. Count and reservation are cleared
// before it opens: those ticks only show the usage and cannot start a second
// countdown. No sample is never a low one, whatever the settings: a broken
// statistics source must not lead to an exit.
void ExitReservationMonitor::sampleArrived(UsageSource::Sample sample) {
    m_sampling = false;
    if (m_timerEnabled) {
        m_view.setTimerEnabled(true);
    }
    const bool slept = sleptSinceLastSample();
    m_view.showUsage(sample ? QString::number(*sample) : QStringLiteral("–"));
    if (!m_exitReserved) {
        return;
    }
    if (slept) {
        m_lowUsageTicks = 0;
    }
    countSample(sample);
    if (sample && m_lowUsageTicks * m_options.IntervalSec >= m_options.StartExitSec) {
        m_lastGrounds = {m_lowUsageTicks * m_options.IntervalSec, sample};
        m_lowUsageTicks = 0;
        setCheckExitRsv(false);
        m_view.startCountDown();
    }
}

// Only consecutive low samples count. With an IntervalSec of 0 or a huge
// StartExitSec the count never reaches its goal, so it stops at the largest
// int instead of overflowing.
void ExitReservationMonitor::countSample(UsageSource::Sample sample) {
    if (!sample || *sample > m_options.StartExitRate) {
        m_lowUsageTicks = 0;
    } else if (m_lowUsageTicks < INT_MAX) {
        ++m_lowUsageTicks;
    }
}

// Low ticks before a suspend say nothing about the machine after it: whoever
// woke it may be about to use it.
bool ExitReservationMonitor::sleptSinceLastSample() {
    const std::chrono::milliseconds timeSuspended = m_suspendClock.timeSuspended();
    const bool slept = timeSuspended - m_timeSuspended >= shortestSuspend;
    m_timeSuspended = timeSuspended;
    return slept;
}

// The timer runs 500 ms short of IntervalSec because each tick also spends
// 500 ms measuring its sample, and the timer waits while it does. Only a hand-edited zelk.ini
// brings values outside 1..60 s, and they get a defined timer: an interval that rounds below 1 ms
// (IntervalSec up to about 0.5, negative ones, -infinity) runs at 1 ms, where the
// measuring window paces the ticks to one per 500 ms rather than a busy
// loop; one beyond INT_MAX ms (about 24.8 days), +infinity and NaN run at
// INT_MAX ms, the longest a timer accepts.
int ExitReservationMonitor::timerIntervalFor(double intervalSec) {
    // The default floating-point rounding mode, which nothing in the program
    // changes, rounds a half to the even neighbour.
    const double milliseconds = std::nearbyint(intervalSec * 1000.0 - 500.0);
    if (std::isnan(milliseconds) || milliseconds >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (milliseconds < 1.0) {
        return 1;
    }
    return static_cast<int>(milliseconds);
}
