// Measures the Linux usage sampler: how far its figure (the busiest
// processor's usage) lies from an independent reading of /proc/stat over the
// same window while 0, 1 and 2 processors are kept busy; how much processor
// time a sample costs; and how that cost grows with the number of processor
// lines, over generated files of 2, 64 and 1024 processors.

#include "core/CpuUsageSampler.h"
#include "platform/ProcStatPerfStats.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int samplesPerLoad = 20;
constexpr int readRounds = 2000;

// The reference: a parser of its own, with the same rules (I/O wait busy,
// steal and guest time left out).
struct ReferenceTimes {
    double busy = 0;
    double total = 0;
};
using ReferenceReading = std::map<int, ReferenceTimes>;

ReferenceReading readReference() {
    ReferenceReading reading;
    std::ifstream stat("/proc/stat");
    std::string line;
    while (std::getline(stat, line) && line.rfind("cpu", 0) == 0) {
        if (line.size() < 4 || line[3] == ' ') {
            continue; // the aggregate line
        }
        std::istringstream fields(line.substr(3));
        int cpu = 0;
        double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0;
        fields >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq;
        const double busy = user + nice + system + iowait + irq + softirq;
        reading[cpu] = {busy, busy + idle};
    }
    return reading;
}

double referencePercent(const ReferenceReading &from, const ReferenceReading &to) {
    double busiest = 0;
    for (const auto &[cpu, after] : to) {
        const auto before = from.find(cpu);
        if (before != from.end() && after.total > before->second.total) {
            busiest = std::max(busiest, 100.0 * (after.busy - before->second.busy) /
                                            (after.total - before->second.total));
        }
    }
    return busiest;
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

void print(const std::string &name, double value, const char *unit) {
    std::printf("%s %.2f %s\n", name.c_str(), value, unit);
    std::fflush(stdout);
}

// One sample through the event loop, as the program takes it.
UsageSource::Sample takeSample(UsageSource &source) {
    std::optional<UsageSource::Sample> arrived;
    source.getCPUusage([&](UsageSource::Sample sample) { arrived = sample; });
    while (!arrived) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return *arrived;
}

// A bare half-second timer through the same event loop: what waiting costs
// without any reading.
void bareWindow() {
    bool ended = false;
    QTimer::singleShot(CpuUsageSampler::measuringWindowMs, Qt::PreciseTimer, [&] { ended = true; });
    while (!ended) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

struct WindowCost {
    double sampleMicroseconds = 0;
    double bareMicroseconds = 0;
    int samples = 0;
};

void measureAccuracy(int busyCount, WindowCost &cost) {
    ProcStatPerfStats stats;
    CpuUsageSampler sampler(stats);
    BusyProcessors busy(busyCount);

    double errorSum = 0, errorMax = 0, sampleSum = 0, referenceSum = 0;
    int noSample = 0;
    for (int i = 0; i < samplesPerLoad; ++i) {
        const ReferenceReading before = readReference();
        const double sampleStart = threadCpuMicroseconds();
        const UsageSource::Sample sample = takeSample(sampler);
        cost.sampleMicroseconds += threadCpuMicroseconds() - sampleStart;
        const double reference = referencePercent(before, readReference());

        const double bareStart = threadCpuMicroseconds();
        bareWindow();
        cost.bareMicroseconds += threadCpuMicroseconds() - bareStart;
        ++cost.samples;

        if (!sample) {
            ++noSample;
            continue;
        }
        const double error = std::fabs(*sample - reference);
        errorSum += error;
        errorMax = std::max(errorMax, error);
        sampleSum += *sample;
        referenceSum += reference;
    }
    const int counted = std::max(1, samplesPerLoad - noSample);
    const std::string load = "_busy" + std::to_string(busyCount);
    print("sampler_error" + load, errorSum / counted, "points");
    print("sampler_error_max" + load, errorMax, "points");
    print("sampler_mean" + load, sampleSum / counted, "%");
    print("reference_mean" + load, referenceSum / counted, "%");
    print("sampler_no_sample" + load, noSample, "samples");
}

void reportWindowCost(const WindowCost &cost) {
    const double sample = cost.sampleMicroseconds / cost.samples;
    const double bare = cost.bareMicroseconds / cost.samples;
    print("sampler_cpu_per_sample_with_event_loop", sample, "us");
    print("bare_window_cpu", bare, "us");
    print("sampler_cpu_beyond_bare_window", sample - bare, "us");
}

// The three reads of one sample (start, data, stop) back to back on the
// machine's own /proc/stat, with no wait: the reading and parsing alone.
void measureReadsOnProcStat() {
    ProcStatPerfStats stats;
    std::int32_t value = 0;
    const double before = threadCpuMicroseconds();
    for (int i = 0; i < readRounds; ++i) {
        stats.readCpuUsage(PerfStatsSource::StatPoint::Start, value);
        stats.readCpuUsage(PerfStatsSource::StatPoint::Data, value);
        stats.readCpuUsage(PerfStatsSource::StatPoint::Stop, value);
    }
    print("sampler_reads_cpu_per_sample_proc_stat", (threadCpuMicroseconds() - before) / readRounds,
          "us");
}

// A /proc/stat of `processors` lines plus the usual rest, every counter
// `step` ticks on; fixed-width numbers keep its size from step to step.
std::string generatedStat(int processors, int step) {
    std::string text = "cpu  0 0 0 0 0 0 0 0 0 0\n";
    char line[160];
    for (int cpu = 0; cpu < processors; ++cpu) {
        std::snprintf(line, sizeof line, "cpu%d %012d 0 %012d %012d 40 0 12 0 0 0\n", cpu,
                      1000 + step * (cpu % 7), 500 + step, 100000 + step * 50);
        text += line;
    }
    text += "intr 123456789" + std::string(800, ' ') + "\nctxt 1\nbtime 1\nprocesses 1\n";
    return text;
}

void rewrite(int fd, const std::string &text) {
    if (::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        std::perror("sampler_bench: pwrite");
    }
}

// Only the reads are timed; rewriting the file between them is not.
void measureGrowth(int processors) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stat"));
    const int fd = ::open(path.toLocal8Bit().constData(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    const std::string first = generatedStat(processors, 0);
    const std::string second = generatedStat(processors, 1);
    rewrite(fd, first);
    ProcStatPerfStats stats(path);
    std::int32_t value = 0;
    double spent = 0;
    int failures = 0;
    for (int i = 0; i < readRounds; ++i) {
        rewrite(fd, first);
        double start = threadCpuMicroseconds();
        stats.readCpuUsage(PerfStatsSource::StatPoint::Start, value);
        spent += threadCpuMicroseconds() - start;
        rewrite(fd, second);
        start = threadCpuMicroseconds();
        failures += !stats.readCpuUsage(PerfStatsSource::StatPoint::Data, value);
        stats.readCpuUsage(PerfStatsSource::StatPoint::Stop, value);
        spent += threadCpuMicroseconds() - start;
    }
    ::close(fd);
    if (failures) {
        std::fprintf(stderr, "sampler_bench: %d failed data reads\n", failures);
    }
    print("sampler_reads_cpu_per_sample_" + std::to_string(processors) + "_cpus",
          spent / readRounds, "us");
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    print("processors", std::thread::hardware_concurrency(), "cpus");
    WindowCost cost;
    for (int busyCount = 0; busyCount <= 2; ++busyCount) {
        measureAccuracy(busyCount, cost);
    }
    reportWindowCost(cost);
    measureReadsOnProcStat();
    for (const int processors : {2, 64, 1024}) {
        measureGrowth(processors);
    }
    return 0;
}
