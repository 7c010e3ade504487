#pragma once

#include "core/UsageSource.h"
#include "platform/PerfStatsSource.h"

#include <cstdint>

// One processor-usage sample per call: starts the statistic, waits half a
// second, reads it, stops it. The half second is the measuring window, which
// is why the monitor timer runs that much shorter than the interval it stands
// for.
class CpuUsageSampler : public UsageSource {
public:
    static constexpr int measuringWindowMs = 500;

    explicit CpuUsageSampler(PerfStatsSource &stats);

    int getCPUusage() override;

private:
    void readInto(PerfStatsSource::StatPoint point, std::int32_t &buffer);

    PerfStatsSource &m_stats;
};
