// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the activity readings of a monitor tick:
//  - how far the processor figure (the busiest processor's usage since the
//    last reading) lies from an independent reading of /proc/stat over the
//    same interval while 0, 1 and 2 processors are kept busy;
//  - the processor time of one tick's readings of every source, as this
//    machine and its buses offer them, read directly and through the
//    sampler's worker thread;
//  - how the cost grows with generated /proc files of 2, 64 and 1024
//    processors and of 50 network interfaces.
//   sampler_bench          (any Qt platform; under Xvfb the input is read
//                           from the X server; run it under with-fake-logind
//                           for the buses)
// Prints one "name value unit" line per figure.

#include "app/ActivityConditions.h"
#include "core/ActivitySampler.h"
#include "core/Options.h"
#include "platform/kernel/ProcNetDev.h"
#include "platform/kernel/ProcStatLoad.h"

#include <QEventLoop>
#include <QGuiApplication>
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

using platform::ProcessorLoad;
using platform::ProcNetDev;
using platform::ProcStatLoad;

namespace {

constexpr int samplesPerLoad = 20;
constexpr int readRounds = 2000;
constexpr int tickRounds = 200;
constexpr auto accuracyInterval = std::chrono::milliseconds(500);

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

double cpuMicroseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

double threadCpuMicroseconds() {
    return cpuMicroseconds(CLOCK_THREAD_CPUTIME_ID);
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

void measureAccuracy(int busyCount) {
    ProcStatLoad load;
    BusyProcessors busy(busyCount);
    double errorSum = 0, errorMax = 0, sampleSum = 0, referenceSum = 0;
    int noSample = 0;
    load.readSincePrevious();
    ReferenceReading before = readReference();
    for (int i = 0; i < samplesPerLoad; ++i) {
        std::this_thread::sleep_for(accuracyInterval);
        const std::optional<ProcessorLoad> sample = load.readSincePrevious();
        const ReferenceReading after = readReference();
        const double reference = referencePercent(before, after);
        before = after;
        if (!sample) {
            ++noSample;
            continue;
        }
        const double error = std::fabs(sample->busiestPercent - reference);
        errorSum += error;
        errorMax = std::max(errorMax, error);
        sampleSum += sample->busiestPercent;
        referenceSum += reference;
    }
    const int counted = std::max(1, samplesPerLoad - noSample);
    const std::string suffix = "_busy" + std::to_string(busyCount);
    print("sampler_error" + suffix, errorSum / counted, "points");
    print("sampler_error_max" + suffix, errorMax, "points");
    print("sampler_mean" + suffix, sampleSum / counted, "%");
    print("reference_mean" + suffix, referenceSum / counted, "%");
    print("sampler_no_sample" + suffix, noSample, "samples");
}

const char *stateName(ActivityCondition::State state) {
    switch (state) {
    case ActivityCondition::State::Quiet:
        return "quiet";
    case ActivityCondition::State::Active:
        return "active";
    case ActivityCondition::State::Unavailable:
        return "unavailable";
    case ActivityCondition::State::Unknown:
        return "unknown";
    case ActivityCondition::State::Off:
        return "off";
    case ActivityCondition::State::Skipped:
        return "skipped";
    case ActivityCondition::State::Deferred:
        return "deferred";
    }
    return "?";
}

// One tick's readings of every source, on this thread: what the worker
// spends, without its waking up. Which sources this machine offers is told
// on standard error.
void measureTickReadings() {
    ActivitySampler::Conditions conditions = activityConditions();
    const Options options;
    const QDeadlineTimer deadline(2000);
    for (const auto &condition : conditions) {
        condition->prepare(options, deadline);
    }
    for (const auto &condition : conditions) {
        const ActivityCondition::Reading reading = condition->read(options, deadline);
        std::fprintf(stderr, "sampler_bench: %s is %s\n", qPrintable(condition->name()),
                     stateName(reading.state));
    }
    const double before = threadCpuMicroseconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    for (int round = 0; round < tickRounds; ++round) {
        const QDeadlineTimer tickDeadline(2000);
        for (const auto &condition : conditions) {
            condition->prepare(options, tickDeadline);
        }
        for (const auto &condition : conditions) {
            condition->read(options, tickDeadline);
        }
    }
    const std::chrono::duration<double, std::micro> wall =
        std::chrono::steady_clock::now() - wallBefore;
    print("tick_readings_cpu_all_sources", (threadCpuMicroseconds() - before) / tickRounds, "us");
    print("tick_readings_wall_all_sources", wall.count() / tickRounds, "us");
}

// The same through the sampler, as the monitor takes it: the worker thread
// waking at the tick, reading, and handing the readings over to this
// thread's event loop. The process's processor time, every thread of it;
// armed (every condition) and not (only the processor, for the figure; a
// figure that does not change is not handed over).
void measureTickThroughSampler(ActivitySource::Scope scope, const char *name) {
    constexpr std::chrono::milliseconds interval(5);
    ActivitySampler sampler(activityConditions());
    sampler.deliverTo([](const std::optional<ActivitySource::Readings> &readings) {
        if (!readings) {
            std::fprintf(stderr, "sampler_bench: a reading did not come\n");
        }
    });
    QEventLoop loop;
    const double before = cpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID);
    sampler.follow({Options(), interval, scope});
    QTimer::singleShot(tickRounds * interval, &loop, &QEventLoop::quit);
    loop.exec();
    sampler.setRunning(false);
    print(name, (cpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID) - before) / tickRounds, "us");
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

std::string generatedNetDev(int interfaces, int step) {
    std::string text =
        "Inter-|   Receive                                                |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes    "
        "packets errs drop fifo colls carrier compressed\n";
    char line[256];
    for (int index = 0; index < interfaces; ++index) {
        std::snprintf(line, sizeof line, "%6s: %012d 1000 0 0 0 0 0 0 %012d 1000 0 0 0 0 0 0\n",
                      (index == 0 ? std::string("lo") : "eth" + std::to_string(index)).c_str(),
                      1000000 + step * 1000 * index, 2000000 + step * 10 * index);
        text += line;
    }
    return text;
}

void rewrite(int fd, const std::string &text) {
    if (::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        std::perror("sampler_bench: pwrite");
    }
}

// Only the readings are timed; rewriting the file between them is not.
template <typename Reader, typename Generate>
void measureGrowth(const std::string &name, Generate generate) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    const int fd = ::open(path.toLocal8Bit().constData(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    const std::string first = generate(0);
    const std::string second = generate(1);
    rewrite(fd, first);
    Reader reader(path);
    reader.readSincePrevious();
    double spent = 0;
    int failures = 0;
    for (int i = 0; i < readRounds; ++i) {
        rewrite(fd, i % 2 ? first : second);
        const double start = threadCpuMicroseconds();
        failures += i % 2 == 0 && !reader.readSincePrevious();
        if (i % 2) {
            reader.readSincePrevious(); // counters went back: refused, as it should be
        }
        spent += threadCpuMicroseconds() - start;
    }
    ::close(fd);
    if (failures) {
        std::fprintf(stderr, "sampler_bench: %d failed readings of %s\n", failures, name.c_str());
    }
    print(name, spent / readRounds, "us");
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    print("processors", std::thread::hardware_concurrency(), "cpus");
    for (int busyCount = 0; busyCount <= 2; ++busyCount) {
        measureAccuracy(busyCount);
    }
    measureTickReadings();
    measureTickThroughSampler(ActivitySource::Scope::Everything, "tick_cpu_through_sampler");
    measureTickThroughSampler(ActivitySource::Scope::Figure,
                              "tick_cpu_through_sampler_figure_only");
    for (const int processors : {2, 64, 1024}) {
        measureGrowth<ProcStatLoad>(
            "proc_stat_reading_" + std::to_string(processors) + "_cpus",
            [processors](int step) { return generatedStat(processors, step); });
    }
    measureGrowth<ProcNetDev>("net_dev_reading_50_interfaces",
                              [](int step) { return generatedNetDev(50, step); });
    return 0;
}
