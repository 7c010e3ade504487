// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/BootTimeSuspendClock.h"

#include <ctime>

namespace platform {

namespace {

std::chrono::nanoseconds clockNow(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

// Time lost between the two reads (the thread put aside) makes a reading
// that much too small; the monitor looks only for changes of a second and more.
std::chrono::milliseconds BootTimeSuspendClock::timeSuspended() {
    const std::chrono::nanoseconds bootTime = clockNow(CLOCK_BOOTTIME);
    const std::chrono::nanoseconds monotonic = clockNow(CLOCK_MONOTONIC);
    return std::chrono::duration_cast<std::chrono::milliseconds>(bootTime - monotonic);
}

} // namespace platform
