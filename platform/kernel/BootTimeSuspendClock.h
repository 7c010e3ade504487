// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/kernel/SuspendClock.h"

namespace platform {

// Linux keeps two clocks that run together except while the machine is
// suspended: the boot-time clock goes on counting, the monotonic clock stops.
// Their difference is the time spent suspended, however the suspend came
// about (logind, a write to /sys/power/state, a hibernation tool), with no
// bus or service to depend on.
class BootTimeSuspendClock : public SuspendClock {
public:
    std::chrono::milliseconds timeSuspended() override;
};

} // namespace platform
