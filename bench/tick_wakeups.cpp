// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the thread wake-ups a monitor tick costs: the voluntary and the
// forced context switches of each thread of this process, from
// /proc/self/task/*/status, over a run of ticks of the real sampler (with
// the program's conditions) and the real monitor, disarmed, armed, and armed
// one tick short of the goal every tick (the input asked each time).
//   tick_wakeups [ticks]   (default 20 ticks of 500 ms a case; run it under
//                           with-fake-logind for the buses, under Xvfb for
//                           the X server's idle time)
// Prints one "name value unit" line per figure; the threads are "main" (the
// monitor's), "sampler" (started by the sampler) and "other" (Qt's and the
// buses').

#include "app/ActivityConditions.h"
#include "core/ActivitySampler.h"
#include "core/ExitReservationMonitor.h"
#include "core/MonitorStatus.h"
#include "core/MonitorView.h"
#include "core/Options.h"
#include "platform/kernel/BootTimeSuspendClock.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds interval{500};

// Shows nothing: the bench counts the monitor's wake-ups, not a window's.
class NoView : public MonitorView {
public:
    void showArmed(bool) override {}
    void showUsage(const QString &) override {}
    void showStatus(const MonitorStatus &) override {}
    void startCountDown() override {}
    bool withdrawCountDown() override { return true; }
};

struct Switches {
    long voluntary = 0;
    long forced = 0;
};

// Each thread's switches so far, by its id.
std::map<QString, Switches> switchesByThread() {
    std::map<QString, Switches> threads;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        Switches switches;
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() == 2 && fields[0] == "voluntary_ctxt_switches:") {
                switches.voluntary = fields[1].toLong();
            } else if (fields.size() == 2 && fields[0] == "nonvoluntary_ctxt_switches:") {
                switches.forced = fields[1].toLong();
            }
        }
        threads[tid] = switches;
    }
    return threads;
}

void print(const std::string &name, double value, const char *unit) {
    std::printf("%s %.2f %s\n", name.c_str(), value, unit);
}

// The monitor disarmed or armed (with a goal it never reaches), or with
// none the sampler alone reading as the tick one short of the goal does,
// at every tick; over `ticks` ticks. The sampler's threads are those that
// came with it.
void measure(const char *name, int ticks, std::optional<bool> armed) {
    const std::map<QString, Switches> beforeSampler = switchesByThread();
    Options options;
    options.IntervalSec = interval.count() / 1000.0;
    options.StartExitSec = 1e9;
    ActivitySampler sampler(activityConditions());
    NoView view;
    platform::BootTimeSuspendClock suspendClock;
    std::optional<ExitReservationMonitor> monitor;
    if (armed) {
        monitor.emplace(options, sampler, view, suspendClock, [](const QString &) {});
        monitor->setOptions2Real();
        monitor->takeStartReading();
        monitor->setCheckExitRsv(*armed);
    } else {
        sampler.deliverTo([](const std::optional<ActivitySource::Readings> &) {});
        sampler.follow({options, interval, ActivitySource::Scope::Goal});
    }
    QEventLoop settle;
    QTimer::singleShot(2 * interval, &settle, &QEventLoop::quit);
    settle.exec();

    const std::map<QString, Switches> before = switchesByThread();
    QEventLoop loop;
    QTimer::singleShot(ticks * interval, &loop, &QEventLoop::quit);
    loop.exec();
    const std::map<QString, Switches> after = switchesByThread();

    const QString mainThread = QString::number(::getpid());
    std::map<std::string, Switches> byRole;
    for (const auto &[tid, switches] : after) {
        const auto was = before.find(tid);
        const Switches start = was == before.end() ? Switches() : was->second;
        const std::string role = tid == mainThread               ? "main"
                                 : beforeSampler.count(tid) == 0 ? "sampler"
                                                                 : "other";
        byRole[role].voluntary += switches.voluntary - start.voluntary;
        byRole[role].forced += switches.forced - start.forced;
    }
    // The bench's own quit timer wakes the main thread once.
    byRole["main"].voluntary -= 1;
    Switches total;
    for (const auto &[role, switches] : byRole) {
        print(std::string("wakeups_per_tick_") + name + "_" + role,
              static_cast<double>(switches.voluntary) / ticks, "wakeups");
        print(std::string("forced_switches_per_tick_") + name + "_" + role,
              static_cast<double>(switches.forced) / ticks, "switches");
        total.voluntary += switches.voluntary;
        total.forced += switches.forced;
    }
    print(std::string("wakeups_per_tick_") + name, static_cast<double>(total.voluntary) / ticks,
          "wakeups");
    print(std::string("forced_switches_per_tick_") + name,
          static_cast<double>(total.forced) / ticks, "switches");
    sampler.setRunning(false);
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    measure("disarmed", ticks, false);
    // Every tick counts, the input is not asked.
    measure("armed", ticks, true);
    // Every tick asks the input, as the one that would complete the count.
    measure("armed_at_the_goal", ticks, std::nullopt);
    return 0;
}
