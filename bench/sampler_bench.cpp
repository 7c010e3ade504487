// Measures the Linux usage sampler: how far its samples lie from an
// independent reading of /proc/stat over the same window while 0, 1 and 2
// processors are kept busy, and how much processor time one call costs
// besides its half-second wait: once as the difference between real calls and
// bare waits, once over calls whose wait takes no time.

#include "core/CpuUsageSampler.h"
#include "platform/PerfStatsSource.h"
#include "platform/ProcStatPerfStats.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int samplesPerLoad = 20;
constexpr int costCalls = 5000;

// The reference: sums the per-processor lines rather than reading the
// aggregate one, with a parser of its own.
struct ReferenceTimes {
    double busy = 0;
    double idle = 0;
};

ReferenceTimes readReference() {
    ReferenceTimes times;
    std::ifstream stat("/proc/stat");
    std::string line;
    while (std::getline(stat, line)) {
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] == ' ') {
            continue; // the aggregate line and everything that is not a processor
        }
        std::istringstream fields(line);
        std::string label;
        double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0,
               steal = 0;
        fields >> label >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
        times.busy += user + nice + system + irq + softirq + steal;
        times.idle += idle + iowait;
    }
    return times;
}

double referencePercent(const ReferenceTimes &from, const ReferenceTimes &to) {
    const double busy = to.busy - from.busy;
    const double total = busy + (to.idle - from.idle);
    return total > 0 ? 100.0 * busy / total : 0.0;
}

double threadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

// Keeps `count` processors busy until it goes out of scope.
class BusyProcessors {
public:
    explicit BusyProcessors(int count) {
        for (int i = 0; i < count; ++i) {
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // let them get going
    }
    ~BusyProcessors() {
        m_stop = true;
        for (std::thread &thread : m_threads) {
            thread.join();
        }
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// The real statistics without the wait, to time a call's own work.
class NoWaitStats : public PerfStatsSource {
public:
    bool readCpuUsage(StatPoint point, std::int32_t &value) override {
        return m_stats.readCpuUsage(point, value);
    }
    void waitMilliseconds(int) override {}

private:
    ProcStatPerfStats m_stats;
};

void print(const std::string &name, double value, const char *unit) {
    std::printf("%s %.2f %s\n", name.c_str(), value, unit);
    std::fflush(stdout);
}

// Processor time of the calls made while measuring accuracy, and of a bare
// wait of the same length in between, to tell what a call costs beyond it.
struct WaitingCost {
    double callMicroseconds = 0;
    double waitMicroseconds = 0;
    int calls = 0;
};

void measureAccuracy(int busyCount, WaitingCost &cost) {
    ProcStatPerfStats stats;
    CpuUsageSampler sampler(stats);
    BusyProcessors busy(busyCount);

    double errorSum = 0, errorMax = 0, sampleSum = 0, referenceSum = 0;
    for (int i = 0; i < samplesPerLoad; ++i) {
        const ReferenceTimes before = readReference();
        const double callStart = threadCpuMicroseconds();
        const int sample = sampler.getCPUusage();
        const double callEnd = threadCpuMicroseconds();
        const double reference = referencePercent(before, readReference());

        const double waitStart = threadCpuMicroseconds();
        stats.waitMilliseconds(CpuUsageSampler::measuringWindowMs);
        cost.waitMicroseconds += threadCpuMicroseconds() - waitStart;
        cost.callMicroseconds += callEnd - callStart;
        ++cost.calls;

        const double error = std::fabs(sample - reference);
        errorSum += error;
        errorMax = std::max(errorMax, error);
        sampleSum += sample;
        referenceSum += reference;
    }
    const std::string load = "_load" + std::to_string(busyCount);
    print("sampler_error" + load, errorSum / samplesPerLoad, "pp");
    print("sampler_error_max" + load, errorMax, "pp");
    print("sampler_mean" + load, sampleSum / samplesPerLoad, "%");
    print("reference_mean" + load, referenceSum / samplesPerLoad, "%");
}

void reportWaitingCost(const WaitingCost &cost) {
    const double call = cost.callMicroseconds / cost.calls;
    const double wait = cost.waitMicroseconds / cost.calls;
    print("sampler_cpu_per_waiting_call", call, "us");
    print("bare_wait_cpu", wait, "us");
    print("sampler_cpu_beyond_wait", call - wait, "us");
}

// Calls back to back with no wait: the work of the reads and the parsing.
void measureCostWithoutWait() {
    NoWaitStats stats;
    CpuUsageSampler sampler(stats);
    sampler.getCPUusage();
    const double before = threadCpuMicroseconds();
    for (int i = 0; i < costCalls; ++i) {
        sampler.getCPUusage();
    }
    print("sampler_cpu_per_call_no_wait", (threadCpuMicroseconds() - before) / costCalls, "us");
}

} // namespace

int main() {
    WaitingCost cost;
    for (int busyCount = 0; busyCount <= 2; ++busyCount) {
        measureAccuracy(busyCount, cost);
    }
    reportWaitingCost(cost);
    measureCostWithoutWait();
    return 0;
}
