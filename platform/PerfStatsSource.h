#pragma once

#include <cstdint>

// The operating system's processor statistics as the usage sampler reads them:
// a collection is started, its value read and then stopped, each through a read
// of the processor-usage statistic at one of three points. The sampler also
// waits here between start and read, so that tests can replace the clock too.
class PerfStatsSource {
public:
    enum class StatPoint { Start, Data, Stop };

    virtual ~PerfStatsSource() = default;

    // Reads the processor-usage statistic at `point` into `value`. Returns false
    // when it cannot be read; `value` then holds nothing of use.
    virtual bool readCpuUsage(StatPoint point, std::int32_t &value) = 0;

    // Blocks the calling thread for `milliseconds`.
    virtual void waitMilliseconds(int milliseconds) = 0;
};
