// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/kernel/SuspendClock.h"

// A machine that sleeps only when a test says so.
class FakeSuspendClock : public platform::SuspendClock {
public:
    std::chrono::milliseconds suspended{0};

    std::chrono::milliseconds timeSuspended() override { return suspended; }
};
