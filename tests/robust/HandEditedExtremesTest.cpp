// SPDX-License-Identifier: GPL-3.0-or-later
// Values that only a hand-edited zelk.ini brings, loaded the way the program
// loads them and handed to the monitor and the countdown: what each becomes,
// with no undefined conversion on the way (the sanitizer build checks
// float-to-integer overflow) and no tick that runs without pause.
#include "ProfileCharset.h"
#include "TestFiles.h"
#include "core/ExitReservationMonitor.h"
#include "core/ExitWay.h"
#include "core/MonitorView.h"
#include "core/Options.h"
#include "exit/CountDownLogic.h"
#include "platform/files/LocalFileStore.h"
#include "settings/SettingsFile.h"
#include "settings/WindowPlacement.h"

#include "FakeSuspendClock.h"
#include "PendingActivity.h"
#include "RecordingSessionExit.h"
#include "TestReadings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

class CountingView : public MonitorView {
public:
    void showArmed(bool) override {}
    void showUsage(const QString &) override {}
    void showStatus(const MonitorStatus &) override {}
    void startCountDown() override { ++countDowns; }
    bool withdrawCountDown() override { return false; }

    int countDowns = 0;
};

constexpr int never = 0;
// Armed idle ticks a test waits for the countdown before it calls it never.
constexpr int patience = 100000;
constexpr double largest = std::numeric_limits<double>::max();
constexpr float centredLeft = 8100;

struct Extreme {
    const char *name;
    const char *lines; // in the section that holds the key
    const char *key;
    double loaded;     // the key's value once loaded
    int timerMs;       // the monitor timer's interval
    int countdownTick; // the armed idle tick that opens the countdown, or never
};

void PrintTo(const Extreme &extreme, std::ostream *out) {
    *out << extreme.name;
}

class HandEditedExtreme : public testing::TestWithParam<Extreme> {
protected:
    void load() {
        const QByteArray section =
            QByteArray(GetParam().key).startsWith("Pos") ? "[MainWindow]\r\n" : "[Option]\r\n";
        m_settings.setIniFileName(
            TestFiles::write(m_dir.filePath(u"zelk.ini"_s), section + GetParam().lines + "\r\n"));
        m_placement.screenWidth = 19200;
        m_placement.screenHeight = 14400;
        m_placement.windowWidth = 3000;
        m_placement.windowHeight = 1200;
        m_settings.setFile2Options(m_options, m_placement);
    }

    double loadedValue() const {
        const QByteArray key = GetParam().key;
        if (key == "IntervalSec")
            return m_options.IntervalSec;
        if (key == "StartExitRate")
            return m_options.StartExitRate;
        if (key == "CountDownSec")
            return m_options.CountDownSec;
        if (key == "HowToExit")
            return m_options.HowToExit;
        if (key == "PosLeft")
            return m_placement.left;
        ADD_FAILURE() << "no column for " << key.constData();
        return 0;
    }

    // Arms the reservation and ticks until the countdown opens.
    int countdownTick() {
        PendingActivity idle;
        CountingView view;
        FakeSuspendClock awake;
        ExitReservationMonitor monitor(m_options, idle, view, awake, [](const QString &) {});
        monitor.setCheckExitRsv(true);
        for (int tick = 1; tick <= patience; ++tick) {
            // The machine is idle, and the readings are ready in time.
            idle.ready({TestReadings::processor(0, m_options.StartExitRate)});
            idle.tick();
            if (view.countDowns > 0)
                return tick;
        }
        return never;
    }

    int timerInterval() {
        PendingActivity idle;
        CountingView view;
        FakeSuspendClock awake;
        ExitReservationMonitor monitor(m_options, idle, view, awake, [](const QString &) {});
        monitor.setOptions2Real();
        return static_cast<int>(idle.lastInterval.count());
    }

    QTemporaryDir m_dir;
    ProfileCharset m_charset{"UTF-8"};
    platform::LocalFileStore m_files;
    SettingsFile m_settings{m_files};
    Options m_options;
    WindowPlacement m_placement;
};

TEST_P(HandEditedExtreme, BecomesADefinedSetting) {
    load();
    EXPECT_EQ(loadedValue(), GetParam().loaded);
    for (const double value :
         {m_options.IntervalSec, m_options.StartExitSec, m_options.StartExitRate,
          m_options.CountDownSec, m_options.HowToExit})
        EXPECT_TRUE(std::isfinite(value));
    EXPECT_TRUE(std::isfinite(m_placement.left) && std::isfinite(m_placement.top));
    // At least 500 ms: never more than two ticks a second, whatever the file
    // says; the count still adds IntervalSec a tick.
    EXPECT_EQ(timerInterval(), GetParam().timerMs);
    EXPECT_EQ(countdownTick(), GetParam().countdownTick);
}

// With the defaults (StartExitSec 10, StartExitRate 15), at 0 percent usage.
INSTANTIATE_TEST_SUITE_P(
    Values, HandEditedExtreme,
    testing::Values(
        // Zero seconds per tick never add up to StartExitSec.
        Extreme{"IntervalZero", "IntervalSec=0", "IntervalSec", 0, 500, never},
        Extreme{"IntervalText", "IntervalSec=abc", "IntervalSec", 0, 500, never},
        // A quarter of a second a tick, at two ticks a second: the count
        // takes twice as long as the file asks, never less.
        Extreme{"IntervalQuarter", "IntervalSec=0.25", "IntervalSec", 0.25, 500, 40},
        Extreme{"IntervalHalf", "IntervalSec=0.5", "IntervalSec", 0.5, 500, 20},
        Extreme{"IntervalTwoAndAHalf", "IntervalSec=2.5", "IntervalSec", 2.5, 2500, 4},
        Extreme{"IntervalNegative", "IntervalSec=-5", "IntervalSec", -5, 500, never},
        // INT_MAX ms, about 24.8 days, is the longest a timer accepts.
        Extreme{"IntervalBillion", "IntervalSec=1e9", "IntervalSec", 1e9, INT_MAX, 1},
        Extreme{"IntervalBeyondDouble", "IntervalSec=1e400", "IntervalSec", largest, INT_MAX, 1},
        Extreme{"IntervalHexadecimal", "IntervalSec=&H10", "IntervalSec", 16, 16000, 1},
        Extreme{"CountDownHuge", "CountDownSec=1e308", "CountDownSec", 1e308, 3000, 4},
        Extreme{"CountDownHugeNegative", "CountDownSec=-1e308", "CountDownSec", -1e308, 3000, 4},
        // No usage lies at or below a negative threshold: the processor
        // always holds the count, also when StartExitSec is 0 or less.
        Extreme{"RateNegative", "StartExitRate=-1", "StartExitRate", -1, 3000, never},
        Extreme{"RateNegativeNoWait", "StartExitRate=-1\r\nStartExitSec=0", "StartExitRate", -1,
                3000, never},
        Extreme{"HowToExitSeven", "HowToExit=7", "HowToExit", 7, 3000, 4},
        Extreme{"HowToExitMinusThree", "HowToExit=-3", "HowToExit", -3, 3000, 4},
        Extreme{"HowToExitHuge", "HowToExit=1e20", "HowToExit", 1e20, 3000, 4},
        // Far off the screen, but a number a window position can take.
        Extreme{"PositionHuge", "PosLeft=1e30", "PosLeft", 1e30f, 3000, 4},
        Extreme{"PositionText", "PosLeft=abc", "PosLeft", centredLeft, 3000, 4},
        Extreme{"PositionEmpty", "PosLeft=", "PosLeft", centredLeft, 3000, 4}),
    [](const testing::TestParamInfo<Extreme> &info) { return std::string(info.param.name); });

// The countdown as the monitor starts it: CountDownSec, HowToExit and
// ForceExit as loaded, the built-in texts, an exit platform that only
// records.
struct CountdownExtreme {
    const char *name;
    const char *lines;
    const char *firstText;  // shown when the countdown opens
    const char *secondText; // shown after the first tick
    int endTick;            // the tick that runs the count out, or never
    std::optional<int> toDoIndex;
    const char *actionText;
    CountDownLogic::Outcome outcome; // at the end, when it comes
};

void PrintTo(const CountdownExtreme &extreme, std::ostream *out) {
    *out << extreme.name;
}

class HandEditedCountdown : public testing::TestWithParam<CountdownExtreme> {};

TEST_P(HandEditedCountdown, ShowsFiniteTextsAndEndsAsDocumented) {
    const CountdownExtreme &extreme = GetParam();
    QTemporaryDir dir;
    const ProfileCharset charset("UTF-8");
    platform::LocalFileStore files;
    SettingsFile settings(files);
    settings.setIniFileName(TestFiles::write(dir.filePath(u"zelk.ini"_s),
                                             QByteArray("[Option]\r\n") + extreme.lines + "\r\n"));
    Options options;
    WindowPlacement placement;
    settings.setFile2Options(options, placement);

    CountDownLogic countdown;
    countdown.fillToDoText(false, QString(), QString());
    countdown.start(options.CountDownSec,
                    ExitWay::fromHowToExit(options.HowToExit, options.ForceExit));
    EXPECT_EQ(countdown.countText(), QString::fromUtf8(extreme.firstText));
    EXPECT_EQ(CountDownLogic::toDoIndex(options.HowToExit), extreme.toDoIndex);
    EXPECT_EQ(countdown.actionText(), QString::fromUtf8(extreme.actionText));

    int endTick = never;
    for (int tick = 1; tick <= patience && endTick == never; ++tick) {
        if (countdown.tick())
            endTick = tick;
        if (tick == 1) {
            EXPECT_EQ(countdown.countText(), QString::fromUtf8(extreme.secondText));
        }
    }
    EXPECT_EQ(endTick, extreme.endTick);
    if (endTick != never) {
        RecordingSessionExit platform;
        EXPECT_EQ(countdown.end(platform, [](const CountDownLogic::EndResult &) {}).outcome,
                  extreme.outcome);
    }
}

using Outcome = CountDownLogic::Outcome;

INSTANTIATE_TEST_SUITE_P(
    Values, HandEditedCountdown,
    testing::Values(
        // 1E+308 less 1 is 1E+308 again: the count stands until it is cancelled.
        CountdownExtreme{"Huge", "CountDownSec=1e308", "1E+308", "1E+308", never, 1,
                         "Windowsを終了", Outcome::ExitRequested},
        CountdownExtreme{"BeyondDouble", "CountDownSec=1e400", "1.79769313486232E+308",
                         "1.79769313486232E+308", never, 1, "Windowsを終了",
                         Outcome::ExitRequested},
        // At or below 0 from the start: the first tick, a second later, exits.
        CountdownExtreme{"HugeNegative", "CountDownSec=-1e308", "-1E+308", "-1E+308", 1, 1,
                         "Windowsを終了", Outcome::ExitRequested},
        CountdownExtreme{"Zero", "CountDownSec=0", "0", "-1", 1, 1, "Windowsを終了",
                         Outcome::ExitRequested},
        // Modes without an action text count down as usual and end in the
        // invalid-mode notice; no request reaches the system.
        CountdownExtreme{"ModeSeven", "HowToExit=7", "10", "9", 10, std::nullopt, "",
                         Outcome::InvalidModeNotice},
        CountdownExtreme{"ModeMinusThree", "HowToExit=-3", "10", "9", 10, std::nullopt, "",
                         Outcome::InvalidModeNotice},
        CountdownExtreme{"ModeHuge", "HowToExit=1e20", "10", "9", 10, std::nullopt, "",
                         Outcome::InvalidModeNotice},
        CountdownExtreme{"ModeBeyondDouble", "HowToExit=1e400", "10", "9", 10, std::nullopt, "",
                         Outcome::InvalidModeNotice},
        CountdownExtreme{"ModeHexadecimalPretend", "HowToExit=&H3", "10", "9", 10, 3,
                         "終了するふり", Outcome::PretendNotice}),
    [](const testing::TestParamInfo<CountdownExtreme> &info) {
        return std::string(info.param.name);
    });

} // namespace
