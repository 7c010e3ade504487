// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SleepCheck.h"

#include "platform/kernel/SuspendClock.h"

using platform::SuspendClock;

// The first reading is taken here, so the first look measures any sleep since construction.
SleepCheck::SleepCheck(SuspendClock &clock) : m_clock(clock), m_lastReading(clock.timeSuspended()) {
}

std::optional<std::chrono::milliseconds> SleepCheck::sleptSinceLastLook() {
    const std::chrono::milliseconds reading = m_clock.timeSuspended();
    const std::chrono::milliseconds slept = reading - m_lastReading;
    m_lastReading = reading;
    // Every look moves the reading on, so short gaps never add up. For example, readings of 5000
    // then 5400 ms give 400 ms, which is below 1000, so the result is nothing.
    if (slept < shortestSuspend) {
        return std::nullopt;
    }
    return slept;
}
