// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>

namespace platform {
class SuspendClock;
} // namespace platform

// Notices from the suspend clock that the machine slept between two looks,
// however the sleep came about, and even when nobody told of it. The monitor
// looks at every tick, the countdown at every second.
class SleepCheck {
public:
    // A suspend shorter than this cannot be told from a thread that was kept
    // waiting between two clock reads; a real suspend and resume takes longer.
    static constexpr std::chrono::milliseconds shortestSuspend{1000};

    explicit SleepCheck(platform::SuspendClock &clock);

    // How long the machine slept since the last look (or since this object
    // was made); nothing when it did not.
    std::optional<std::chrono::milliseconds> sleptSinceLastLook();

private:
    platform::SuspendClock &m_clock;
    std::chrono::milliseconds m_lastReading;
};
