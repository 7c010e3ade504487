#pragma once

#include "ui/frmCountDown.h"

#include "addin/MessageAddin.h"

#include "RecordingSessionExit.h"

#include <QWidget>

// What a countdown runs with in a widget test: the built-in messages, an exit
// that only records what it was asked, a count of the times it ended the
// program and a main window to belong to. A QTest class takes it as its
// second base, so that its tests use these members directly.
class CountDownFixture {
protected:
    CountDownServices services(DesktopNotice *notice = nullptr) {
        return CountDownServices{addin, platform, [this] { ++programEnds; }, notice};
    }
    // Before each test: nothing asked, nothing ended.
    void resetCountDown() {
        platform = RecordingSessionExit();
        programEnds = 0;
    }

    MessageAddin addin;
    RecordingSessionExit platform;
    int programEnds = 0;
    QWidget mainWindow;
};
