#pragma once

#include "core/UsageSource.h"

// Answers at once with a set sample and counts the calls.
class FakeUsageSource : public UsageSource {
public:
    int sample = 7;
    int calls = 0;

    int getCPUusage() override {
        ++calls;
        return sample;
    }
};
