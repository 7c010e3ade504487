#pragma once

#include "core/UsageSource.h"

#include <utility>

// A usage source whose sample window stays open until the test ends it with
// the sample of its choice, as the real source's half second would; it
// counts the samples started and the ones taken back. Tests that include it
// link zelk_core.
class PendingUsage : public UsageSource {
public:
    int starts = 0;
    int cancels = 0;

    void getCPUusage(SampleHandler done) override {
        ++starts;
        m_done = std::move(done);
    }
    void cancelSample() override {
        ++cancels;
        m_done = nullptr;
    }
    bool isMeasuring() const { return static_cast<bool>(m_done); }
    void endWindow(Sample sample) { std::exchange(m_done, nullptr)(sample); }

private:
    SampleHandler m_done;
};
