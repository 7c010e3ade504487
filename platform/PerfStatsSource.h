#pragma once

#include <cstdint>

// The operating system's processor statistics as the usage sampler reads them:
// a collection is started, its value read and then stopped, each through a read
// of the processor-usage statistic at one of three points. The value of the
// data read is the usage of the busiest processor since the start read.
class PerfStatsSource {
public:
    enum class StatPoint { Start, Data, Stop };

    virtual ~PerfStatsSource() = default;

    // Reads the processor-usage statistic at `point` into `value`. Returns false
    // when there is no trustworthy reading; `value` then holds nothing of use.
    virtual bool readCpuUsage(StatPoint point, std::int32_t &value) = 0;
};
