// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace platform {

// How long the machine has spent suspended since it started. The monitor
// compares two readings to notice that the machine slept in between.
class SuspendClock {
public:
    virtual ~SuspendClock() = default;
    virtual std::chrono::milliseconds timeSuspended() = 0;
};

} // namespace platform
