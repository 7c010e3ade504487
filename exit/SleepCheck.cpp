// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/SleepCheck.h"

#include "core/ExitReservationMonitor.h"
#include "platform/kernel/SuspendClock.h"

using platform::SuspendClock;

SleepCheck::SleepCheck(SuspendClock &clock) : m_clock(clock), m_lastReading(clock.timeSuspended()) {
}

// The same measure as the monitor's: shorter steps are a thread kept waiting
// between the clock's two reads, not a sleep.
std::optional<std::chrono::milliseconds> SleepCheck::sleptSinceLastLook() {
    const std::chrono::milliseconds reading = m_clock.timeSuspended();
    const std::chrono::milliseconds slept = reading - m_lastReading;
    m_lastReading = reading;
    if (slept < ExitReservationMonitor::shortestSuspend) {
        return std::nullopt;
    }
    return slept;
}
