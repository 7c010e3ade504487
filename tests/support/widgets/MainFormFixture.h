// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeActivitySource.h"
#include "FakeSuspendClock.h"
#include "RecordingSessionExit.h"
#include "TestFiles.h"
#include "addin/MessageAddin.h"
#include "core/Options.h"
#include "core/Reservation.h"
#include "platform/files/LocalFileStore.h"
#include "settings/SettingsFile.h"
#include "ui/frmMainForm.h"

#include <QTemporaryDir>

#include <memory>

// A main window over fakes, with its application folder (zelk.ini,
// zelkmsg.ini, zelk.ico) in a temporary folder, and the reservation it
// shows. Exit requests only reach the recording platform, and ending the
// program is only counted.
struct MainFormFixture {
    QTemporaryDir folder;
    Options options;
    FakeActivitySource activity;
    FakeSuspendClock awake;
    platform::LocalFileStore files;
    SettingsFile settings{files};
    MessageAddin addin{files};
    RecordingSessionExit exitPlatform;
    int endProgramCalls = 0;
    int beeps = 0;
    // X11's, unless a test sets those of another window system.
    WindowingRules windowing;
    // Whether the machine may sleep; none answers unless a test sets one.
    platform::SleepAvailability *sleep = nullptr;
    // The countdown's desktop notice; none unless a test sets one.
    platform::DesktopNotice *desktopNotice = nullptr;
    // Whether the screen is blanked; none (always seen) unless a test sets one.
    platform::ScreenBlanking *screen = nullptr;
    // Made before the window and gone after it.
    std::unique_ptr<Reservation> reservation;
    std::unique_ptr<frmMainForm> window;

    QString path(const QString &name) const { return folder.filePath(name); }

    void writeFile(const QString &name, const QByteArray &content) const {
        TestFiles::write(path(name), content);
    }

    frmMainForm &create() { return create(activity); }

    // With another source of readings, such as the real sampler.
    frmMainForm &create(ActivitySource &activitySource) {
        MainFormServices services{options,
                                  awake,
                                  settings,
                                  addin,
                                  files,
                                  exitPlatform,
                                  [this] { ++endProgramCalls; },
                                  folder.path(),
                                  [this] { ++beeps; }};
        services.windowing = windowing;
        services.sleep = sleep;
        services.desktopNotice = desktopNotice;
        services.screen = screen;
        window.reset();
        reservation = std::make_unique<Reservation>(options, activitySource, awake);
        window = std::make_unique<frmMainForm>(services, *reservation);
        return *window;
    }
};
