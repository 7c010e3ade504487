// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/LocalFileStore.h"
#include "ui/frmCountDown.h"

#include "addin/MessageAddin.h"
#include "exit/ExitJob.h"
#include "platform/session/ResumeSignal.h"

#include "FakeSuspendClock.h"
#include "RecordingSessionExit.h"

#include <QWidget>

// What a countdown runs with in a widget test: the built-in messages, an exit
// that only records what it was asked, a count of the times it ended the
// program, a machine that sleeps when the test says so, and a main window to
// belong to, which takes over a request a session manager accepted. A QTest
// class takes it as its second base, so that its tests use these members
// directly.
class CountDownFixture {
protected:
    CountDownServices services(platform::DesktopNotice *notice = nullptr) {
        return CountDownServices{
            addin,
            platform,
            [this] { ++programEnds; },
            notice,
            {},
            &suspendClock,
            &resume,
            [this](std::unique_ptr<ExitJob> request) { awaited = std::move(request); }};
    }
    // Before each test: nothing asked, nothing ended, nobody slept.
    void resetCountDown() {
        platform = RecordingSessionExit();
        programEnds = 0;
        suspendClock.suspended = std::chrono::milliseconds(0);
        awaited.reset();
    }

    platform::LocalFileStore files;
    MessageAddin addin{files};
    RecordingSessionExit platform;
    int programEnds = 0;
    FakeSuspendClock suspendClock;
    platform::ResumeSignal resume;
    std::unique_ptr<ExitJob> awaited;
    QWidget mainWindow;
};
