// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ExitWay.h"
#include "exit/CountDownLogic.h"
#include "exit/ExitWords.h"

#include "QtGTestPrinters.h"
#include "RecordingSessionExit.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Stored values that are not numbers; the NaN case below expects them to be named as mode 0 in the
// log and script words, with no mode, countdown words or request.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// Infinity is named as the largest finite number, as any figure is.
const QString largestNumberMode = u"invalid mode 1.79769313486232E+308"_s;

// A stored HowToExit and everything that is said or done for it: the mode
// it is, the words people see in the countdown (the nearest mode's), the
// log's and the scripts' words, and what the platform is asked for, unforced
// and forced ("" when nothing is asked).
struct StoredCase {
    // Each name must be unique in the suite and hold only letters, digits and underscores, because
    // the name generator below turns it into the test's name.
    const char *name;
    double howToExit;
    // Empty for each listed value outside 1 to 5, and for 1.5, NaN and infinity.
    std::optional<ExitMode> mode;
    QString peopleWords;
    QString logWords;
    QString scriptWord;
    QString scriptCountdownWords;
    // Empty when ExitWay::request() gives no request, as requestText() maps that to an empty
    // QString.
    QString request;
    QString forcedRequest;
};

// GoogleTest prints a parameter through this overload; printing only the name keeps failure
// messages readable instead of dumping the struct's bytes.
void PrintTo(const StoredCase &c, std::ostream *out) {
    *out << c.name;
}

class StoredHowToExit : public testing::TestWithParam<StoredCase> {};

QString requestText(const ExitWay &way) {
    const std::optional<platform::ExitRequest> request = way.request();
    return request ? RecordingSessionExit::text(*request) : QString();
}

// Runs a fresh CountDownLogic with the way and reads the action text it shows; the to-do text is
// filled first, with the same false and empty values for every case.
QString countdownWords(const ExitWay &way) {
    CountDownLogic logic;
    logic.fillToDoText(false, QString(), QString());
    logic.start(1, way);
    return logic.actionText();
}

} // namespace

// Each stored value is checked against all its words and requests at once; the forced copy must
// report forced() even where the mode is invalid, while its request stays empty.
TEST_P(StoredHowToExit, IsOneWayToEndInEveryWord) {
    const StoredCase &c = GetParam();
    const ExitWay way = ExitWay::fromHowToExit(c.howToExit);
    const ExitWay forced = ExitWay::fromHowToExit(c.howToExit, true);
    EXPECT_EQ(way.mode(), c.mode);
    EXPECT_FALSE(way.forced());
    EXPECT_TRUE(forced.forced());
    EXPECT_EQ(countdownWords(way), c.peopleWords);
    EXPECT_EQ(ExitWords::forLog(way), c.logWords);
    EXPECT_EQ(ExitWords::forScripts(way), c.scriptWord);
    EXPECT_EQ(ExitWords::countdownForScripts(way), c.scriptCountdownWords);
    EXPECT_EQ(requestText(way), c.request);
    EXPECT_EQ(requestText(forced), c.forcedRequest);
    // Comparing an empty optional with an enum value is false, so no invalid value may count as
    // sleep.
    EXPECT_EQ(way.isSleep(), c.mode == ExitMode::Suspend || c.mode == ExitMode::Hibernate);
}

// Pretend (3) has a mode but asks the platform for nothing, forced or not; some log and script
// words differ, e.g. 1 is logged as power off but given to scripts as shutdown.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredHowToExit,
    testing::Values(
        StoredCase{"ShutDown", 1, ExitMode::ShutDown, u"Windowsを終了"_s, u"power off"_s,
                   u"shutdown"_s, u"power off"_s, u"power off"_s, u"power off forced"_s},
        StoredCase{"Restart", 2, ExitMode::Restart, u"再起動"_s, u"reboot"_s, u"restart"_s,
                   u"reboot"_s, u"reboot"_s, u"reboot forced"_s},
        StoredCase{"Pretend", 3, ExitMode::Pretend, u"終了するふり"_s, u"pretend (test mode)"_s,
                   u"test"_s, u"pretend (test mode)"_s, QString(), QString()},
        StoredCase{"Suspend", 4, ExitMode::Suspend, u"スリープ"_s, u"suspend"_s, u"suspend"_s,
                   u"suspend"_s, u"suspend"_s, u"suspend forced"_s},
        StoredCase{"Hibernate", 5, ExitMode::Hibernate, u"休止状態に"_s, u"hibernate"_s,
                   u"hibernate"_s, u"hibernate"_s, u"hibernate"_s, u"hibernate forced"_s},
        StoredCase{"Zero", 0, std::nullopt, QString(), u"invalid mode 0"_s, u"invalid"_s,
                   u"invalid mode 0"_s, QString(), QString()},
        StoredCase{"Six", 6, std::nullopt, QString(), u"invalid mode 6"_s, u"invalid"_s,
                   u"invalid mode 6"_s, QString(), QString()},
        StoredCase{"MinusOne", -1, std::nullopt, QString(), u"invalid mode -1"_s, u"invalid"_s,
                   u"invalid mode -1"_s, QString(), QString()},
        // Shows the words of the even neighbour, and ends nothing.
        StoredCase{"OneAndAHalf", 1.5, std::nullopt, u"再起動"_s, u"invalid mode 1.5"_s,
                   u"invalid"_s, u"invalid mode 1.5"_s, QString(), QString()},
        StoredCase{"NaN", notANumber, std::nullopt, QString(), u"invalid mode 0"_s, u"invalid"_s,
                   u"invalid mode 0"_s, QString(), QString()},
        StoredCase{"Infinity", infinity, std::nullopt, QString(), largestNumberMode, u"invalid"_s,
                   largestNumberMode, QString(), QString()}),
    [](const testing::TestParamInfo<StoredCase> &info) { return std::string(info.param.name); });

struct RunNowCase {
    const char *name;
    double stored;
    bool storedForced;
    ExitMode chosen;
    ExitMode mode;
};

class RunNow : public testing::TestWithParam<RunNowCase> {};

// The menu's choice is never forced, and in the test mode only pretended.
TEST_P(RunNow, EndsTheChosenWayUnforcedOrPretendsInTheTestMode) {
    const RunNowCase &c = GetParam();
    // Worked cases: stored 1, forced, with Restart chosen gives Restart; stored 3, the test mode,
    // turns any choice into Pretend; 3.1 is not the test mode, so Hibernate stays Hibernate; an
    // invalid 7 still runs the chosen ShutDown.
    const ExitWay way = ExitWay::fromHowToExit(c.stored, c.storedForced).runNow(c.chosen);
    EXPECT_EQ(way.mode(), c.mode);
    EXPECT_FALSE(way.forced());
}

INSTANTIATE_TEST_SUITE_P(
    Choices, RunNow,
    testing::Values(
        RunNowCase{"Restart", 1, true, ExitMode::Restart, ExitMode::Restart},
        RunNowCase{"SuspendFromHibernate", 5, false, ExitMode::Suspend, ExitMode::Suspend},
        RunNowCase{"InvalidStored", 7, false, ExitMode::ShutDown, ExitMode::ShutDown},
        RunNowCase{"NearTestMode", 3.1, false, ExitMode::Hibernate, ExitMode::Hibernate},
        RunNowCase{"TestMode", 3, true, ExitMode::ShutDown, ExitMode::Pretend},
        RunNowCase{"TestModeSleep", 3, false, ExitMode::Suspend, ExitMode::Pretend}),
    [](const testing::TestParamInfo<RunNowCase> &info) { return std::string(info.param.name); });
