#include "core/CpuUsageSampler.h"

CpuUsageSampler::CpuUsageSampler(PerfStatsSource &stats) : m_stats(stats) {
}

// Every call starts from a buffer of 0, so a call that reads nothing returns 0
// (which counts as low usage) and never an earlier call's sample. A data read
// that fails leaves whatever the start read put there.
int CpuUsageSampler::getCPUusage() {
    using StatPoint = PerfStatsSource::StatPoint;
    std::int32_t buffer = 0;
    readInto(StatPoint::Start, buffer);
    m_stats.waitMilliseconds(measuringWindowMs);
    readInto(StatPoint::Data, buffer);
    const std::int32_t sample = buffer;
    readInto(StatPoint::Stop, buffer);
    return sample;
}

// A failed read leaves the buffer as it was, whatever the source did with the
// value it was handed.
void CpuUsageSampler::readInto(PerfStatsSource::StatPoint point, std::int32_t &buffer) {
    std::int32_t value = buffer;
    if (m_stats.readCpuUsage(point, value)) {
        buffer = value;
    }
}
