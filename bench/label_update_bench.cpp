// SPDX-License-Identifier: GPL-3.0-or-later
// What showing a new usage figure costs the main window: the label's text
// changes and the window repaints, through to the window system. Processor
// time per update over many updates, on whatever Qt platform runs it (under
// Xvfb for the real drawing path).
//   label_update_bench
// Prints one "name value unit" line per figure.

#include "RecordingSessionExit.h"
#include "addin/MessageAddin.h"
#include "core/ActivitySource.h"
#include "core/Options.h"
#include "core/Reservation.h"
#include "platform/files/LocalFileStore.h"
#include "platform/kernel/BootTimeSuspendClock.h"
#include "settings/SettingsFile.h"
#include "ui/frmMainForm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <ctime>

using platform::BootTimeSuspendClock;

namespace {

constexpr int updates = 2000;

// Readings never come: the bench shows the figures itself.
class NoActivity : public ActivitySource {
public:
    void deliverTo(Delivery) override {}
    void takeFirstReading(const Options &, Scope) override {}
    void follow(const Plan &) override {}
    void setRunning(bool) override {}
};

double threadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    Options options;
    NoActivity usage;
    BootTimeSuspendClock suspendClock;
    platform::LocalFileStore files;
    SettingsFile settings(files);
    MessageAddin addin(files);
    RecordingSessionExit exitPlatform;
    Reservation reservation(options, usage, suspendClock);
    frmMainForm window(MainFormServices{options, suspendClock, settings, addin, files, exitPlatform,
                                        [] {}, folder.path()},
                       reservation);
    reservation.pause(QString());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 1;
    }
    QTest::qWait(500);

    const double before = threadCpuMicroseconds();
    for (int update = 0; update < updates; ++update) {
        // The figure reaches the window as the reservation tells it.
        Q_EMIT reservation.usageChanged(QString::number(update % 2 ? 3 : 12));
        QCoreApplication::processEvents();
    }
    std::printf("label_update_cpu %.2f us\n", (threadCpuMicroseconds() - before) / updates);
    return 0;
}
