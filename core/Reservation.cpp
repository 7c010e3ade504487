// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Reservation.h"

#include "core/ShownCountdown.h"
#include "platform/log/SystemLog.h"

#include <utility>

using platform::SuspendClock;

// An empty log falls back to platform::logNotice; m_log is declared before m_monitor, so the
// monitor built below gets the final log.
Reservation::Reservation(const Options &options, ActivitySource &activity,
                         SuspendClock &suspendClock, LogLine log, QObject *parent)
    : QObject(parent), m_log(log ? std::move(log) : LogLine(platform::logNotice)) {
    // The monitor reports to this object through the private MonitorView base.
    MonitorView &view = *this;
    m_monitor =
        std::make_unique<ExitReservationMonitor>(options, activity, view, suspendClock, m_log);
}

Reservation::~Reservation() = default;

bool Reservation::isArmed() const {
    return m_monitor->exitReserved();
}

void Reservation::takeStartReading() {
    m_monitor->takeStartReading();
}

void Reservation::arm() {
    m_monitor->setCheckExitRsv(true);
}

void Reservation::disarm() {
    m_monitor->setCheckExitRsv(false);
}

void Reservation::toggle() {
    m_monitor->reserveButtonClicked();
}

void Reservation::pause(const QString &reason) {
    m_monitor->setMonitoringEnabled(false);
    m_paused = reason;
    publish();
}

void Reservation::resume() {
    m_paused.clear();
    publish();
    // This mirrors pause: the status drops the reason before monitoring starts again.
    m_monitor->setMonitoringEnabled(true);
}

void Reservation::applyOptions() {
    m_monitor->setOptions2Real();
}

Reservation::Answer Reservation::armFromOutside(bool arm) {
    if (arm) {
        // Any shown countdown blocks arming, the run-now one as well as the monitor's.
        if (m_countdown) {
            m_log(QStringLiteral("not armed from the command line: a countdown is running"));
            return Answer::CountdownRunning;
        }
        this->arm();
        return Answer::Done;
    }
    // The shown countdown is asked before disarming; a true answer means its exit request had
    // already gone out, and disarming still goes ahead.
    const bool requestOut = m_shown && m_shown->cancelFromOutside();
    disarm();
    if (requestOut) {
        m_log(QStringLiteral("disarmed from the command line, but the countdown's exit request "
                             "had already gone out and cannot be called back"));
        return Answer::RequestSent;
    }
    return Answer::Done;
}

void Reservation::countdownShown(const MonitorStatus::Countdown &countdown, ShownCountdown &shown) {
    m_countdown = countdown;
    m_shown = &shown;
    publish();
}

void Reservation::countdownCounted(double secondsLeft) {
    // Counts that arrive with no countdown recorded are dropped.
    if (m_countdown) {
        m_countdown->secondsLeft = secondsLeft;
        publish();
    }
}

// Only the monitor's own countdown is watched.
void Reservation::countdownRequestSent() {
    if (m_countdown && m_countdown->openedBy == QLatin1String("monitor")) {
        m_monitor->countDownRequestSent();
    }
}

void Reservation::countdownClosed() {
    // Clearing m_shown here keeps withdrawCountDown and armFromOutside from reaching a closed
    // dialog.
    m_countdown.reset();
    m_shown = nullptr;
    publish();
}

void Reservation::showArmed(bool armed) {
    // The monitor tells every arming, even repeated ones; only a real change is signalled.
    if (armed != m_armed) {
        m_armed = armed;
        Q_EMIT armedChanged(armed);
    }
}

// An idle machine shows the same figure tick after tick: only a new one is
// told.
void Reservation::showUsage(const QString &usageText) {
    if (usageText != m_usageText) {
        m_usageText = usageText;
        Q_EMIT usageChanged(usageText);
    }
}

void Reservation::showStatus(const MonitorStatus &status) {
    m_monitorStatus = status;
    publish();
}

void Reservation::startCountDown() {
    Q_EMIT countdownDue();
}

bool Reservation::withdrawCountDown() {
    // With no countdown shown there is nothing to withdraw, so the answer is false.
    return m_shown && m_shown->withdraw();
}

void Reservation::publish() {
    // The monitor's record is joined with the countdown and pause reason kept here; every change
    // from showStatus, the countdown calls, pause and resume meets here and is signalled only when
    // the whole differs from what was told last.
    MonitorStatus status = m_monitorStatus;
    status.countdown = m_countdown;
    status.paused = m_paused;
    if (status == m_status) {
        return;
    }
    m_status = status;
    Q_EMIT statusChanged(m_status);
}
