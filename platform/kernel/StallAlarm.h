// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

namespace platform {

// Rings on the thread that made it when work on another thread takes too
// long: that thread arms it before the work and disarms it after, and
// nothing else wakes while the work ends in time. Once rung, it rings again
// every period until it is disarmed.
class StallAlarm {
public:
    using Ring = std::function<void()>;

    virtual ~StallAlarm() = default;

    // What a ring calls, on the thread that made the alarm.
    virtual void onRing(Ring ring) = 0;
    // From any thread: rings `first` from now, then every `period`.
    virtual void arm(std::chrono::milliseconds first, std::chrono::milliseconds period) = 0;
    // From any thread: rings no more (a ring already under way may still
    // come; its receiver tells it from one in time).
    virtual void disarm() = 0;
};

} // namespace platform
