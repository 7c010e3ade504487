// SPDX-License-Identifier: GPL-3.0-or-later
// How long a click on the reserve button waits before Zelk reacts to it,
// while the main window monitors with IntervalSec 1 and the real readings of
// every source.
// Another thread posts each click (press and release) into the event queue
// at a random moment, as the window system delivers input, and the time
// until the button's clicked signal is taken; 100 clicks.
//   input_latency          (any Qt platform: under Xvfb, or offscreen)
// Prints one "name value unit" line per figure.

#include "RecordingSessionExit.h"
#include "addin/MessageAddin.h"
#include "app/ActivityConditions.h"
#include "core/ActivitySampler.h"
#include "core/Options.h"
#include "core/Reservation.h"
#include "platform/files/LocalFileStore.h"
#include "platform/kernel/BootTimeSuspendClock.h"
#include "settings/SettingsFile.h"
#include "ui/frmMainForm.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

using platform::BootTimeSuspendClock;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int clicks = 100;

void print(const char *name, double value, const char *unit) {
    std::printf("%s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Where and with what the clicks are made, found on the window's thread.
struct ClickTarget {
    QPushButton *button;
    QPoint centre;
    QPoint global;
    const QPointingDevice *mouse;
};

void postClick(const ClickTarget &target) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            target.button,
            new QMouseEvent(type, target.centre, target.global, Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier, target.mouse));
    }
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    // A countdown would take the clicks away from the main window.
    QFile ini(folder.filePath(QStringLiteral("zelk.ini")));
    if (!ini.open(QIODevice::WriteOnly) ||
        ini.write("[Option]\nIntervalSec=1\nStartExitSec=1000000000\n") <= 0) {
        std::fprintf(stderr, "input_latency: cannot write zelk.ini\n");
        return 1;
    }
    ini.close();

    Options options;
    ActivitySampler sampler(activityConditions());
    BootTimeSuspendClock suspendClock;
    platform::LocalFileStore files;
    SettingsFile settings(files);
    MessageAddin addin(files);
    RecordingSessionExit exitPlatform;
    Reservation reservation(options, sampler, suspendClock);
    frmMainForm window(MainFormServices{options, suspendClock, settings, addin, files, exitPlatform,
                                        [] {}, folder.path()},
                       reservation);
    window.show();
    auto *reserve = window.findChild<QPushButton *>(QStringLiteral("cmdStartExitRsv"));
    const QPoint centre(reserve->width() / 2, reserve->height() / 2);
    const ClickTarget target{reserve, centre, reserve->mapToGlobal(centre),
                             QPointingDevice::primaryPointingDevice()};

    std::atomic<Clock::rep> postedAt{0};
    std::atomic<int> reactions{0};
    std::vector<double> latencies;
    QObject::connect(reserve, &QPushButton::clicked, [&] {
        const auto now = Clock::now().time_since_epoch().count();
        latencies.push_back(static_cast<double>(now - postedAt.load()) / 1e6);
        reactions.fetch_add(1);
    });

    std::atomic<bool> windowClosed{false};
    std::thread clicker([&] {
        std::mt19937 random(20261213);
        std::uniform_int_distribution<int> pause(50, 700);
        std::this_thread::sleep_for(std::chrono::seconds(2)); // monitoring is under way
        for (int click = 0; click < clicks && !windowClosed; ++click) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            postedAt = Clock::now().time_since_epoch().count();
            postClick(target);
            while (reactions.load() <= click && !windowClosed) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    windowClosed = true;
    clicker.join();

    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) {
        return 1;
    }
    double sum = 0;
    for (const double latency : latencies) {
        sum += latency;
    }
    print("input_latency_clicks", static_cast<double>(latencies.size()), "clicks");
    print("input_latency_max", latencies.back(), "ms");
    print("input_latency_p99", latencies[latencies.size() * 99 / 100 - 1], "ms");
    print("input_latency_median", latencies[latencies.size() / 2], "ms");
    print("input_latency_mean", sum / static_cast<double>(latencies.size()), "ms");
    return 0;
}
