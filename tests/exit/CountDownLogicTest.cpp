// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/CountDownLogic.h"
#include "core/ExitWay.h"
#include "exit/ExitJob.h"

#include "QtGTestPrinters.h"
#include "RecordingSessionExit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

using platform::ExitOutcome;

namespace {

// NaN and the infinities are passed as mode numbers to check that they land on no table entry.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The built-in action texts for table entries 1 to 5, in that order; entry 0 has none.
const QString shutdownText = QStringLiteral("Windowsを終了");
const QString rebootText = QStringLiteral("再起動");
const QString pretendText = QStringLiteral("終了するふり");
const QString suspendText = QStringLiteral("スリープ");
const QString hibernateText = QStringLiteral("休止状態に");

// With the first argument false, the table takes the built-in texts, as the next test confirms.
CountDownLogic builtInLogic() {
    CountDownLogic logic;
    logic.fillToDoText(false, QString(), QString());
    return logic;
}

// A mode number and the table entry it should select, or none when it falls outside the table.
struct IndexCase {
    double how;
    std::optional<int> index;
};

class ToDoIndex : public testing::TestWithParam<IndexCase> {};

struct CountCase {
    double val;
    QStringList shown; // at the start, then after each tick up to the exit
};

class Counting : public testing::TestWithParam<CountCase> {};

// The requests field lists the texts the platform recorded, which is empty for modes that end with
// a notice instead of a request.
struct ModeCase {
    const char *name;
    double how;
    bool force;
    QString actionText;
    CountDownLogic::Outcome outcome; // once the system has accepted
    QStringList requests;
};

class Modes : public testing::TestWithParam<ModeCase> {};

} // namespace

TEST_P(ToDoIndex, RoundsHalfToEvenWithinTheTable) {
    EXPECT_EQ(CountDownLogic::toDoIndex(GetParam().how), GetParam().index)
        << "mode " << GetParam().how;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ToDoIndex,
    testing::Values(IndexCase{0, 0}, IndexCase{1, 1}, IndexCase{1.4, 1}, IndexCase{1.5, 2},
                    IndexCase{2.5, 2}, IndexCase{3, 3}, IndexCase{3.5, 4}, IndexCase{4.5, 4},
                    IndexCase{4.6, 5}, IndexCase{5, 5}, IndexCase{5.5, std::nullopt},
                    IndexCase{-0.5, 0}, IndexCase{-0.6, std::nullopt}, IndexCase{6, std::nullopt},
                    IndexCase{-1, std::nullopt}, IndexCase{1e300, std::nullopt},
                    IndexCase{-1e300, std::nullopt}, IndexCase{notANumber, std::nullopt},
                    IndexCase{infinity, std::nullopt}, IndexCase{-infinity, std::nullopt}));

TEST(CountDownLogic, BuiltInActionTextsFillEntriesOneToFive) {
    const CountDownLogic logic = builtInLogic();
    const QStringList texts = {logic.toDoText(0), logic.toDoText(1), logic.toDoText(2),
                               logic.toDoText(3), logic.toDoText(4), logic.toDoText(5)};
    EXPECT_EQ(texts, (QStringList{u""_s, shutdownText, rebootText, pretendText, suspendText,
                                  hibernateText}));
}

// The sleep texts came later than the add-in's keys: a file without them
// keeps the built-in ones, a file with them replaces them.
TEST(CountDownLogic, AddinSleepTextsReplaceTheBuiltInOnesOnlyWhereGiven) {
    // A text given as empty still counts as given: entry 5 becomes empty rather than falling back
    // to the built-in one.
    CountDownLogic older;
    older.fillToDoText(true, u"Shut down"_s, u"Restart"_s);
    EXPECT_EQ(older.toDoText(4), suspendText);
    EXPECT_EQ(older.toDoText(5), hibernateText);
    CountDownLogic newer;
    newer.fillToDoText(true, u"Shut down"_s, u"Restart"_s, u"suspend"_s, u""_s);
    EXPECT_EQ(newer.toDoText(4), u"suspend"_s);
    EXPECT_EQ(newer.toDoText(5), u""_s);
}

// With add-in texts, entry 3 is left empty; the last test shows what that means for the pretend
// mode.
TEST(CountDownLogic, AddinActionTextsLeaveThePretendEntryEmpty) {
    CountDownLogic logic;
    logic.fillToDoText(true, QStringLiteral("Shut down"), QStringLiteral("Restart"));
    const QStringList texts = {logic.toDoText(0), logic.toDoText(1), logic.toDoText(2),
                               logic.toDoText(3)};
    EXPECT_EQ(texts, (QStringList{u""_s, u"Shut down"_s, u"Restart"_s, u""_s}));
}

// start stores both values as given: 2.5 and 1.4 come back unchanged, even though 1.4 selects
// entry 1 when looked up in the table.
TEST(CountDownLogic, StartKeepsTheValuesUnrounded) {
    CountDownLogic logic = builtInLogic();
    logic.start(2.5, ExitWay::fromHowToExit(1.4, true));
    EXPECT_EQ(logic.countSec(), 2.5);
    EXPECT_EQ(logic.exitHow(), 1.4);
    EXPECT_TRUE(logic.exitForced());
}

// The text is recorded before the first tick and again after each one, until tick reports that the
// count has run out.
TEST_P(Counting, ShowsEachSecondAndRunsOutOnTheLastTick) {
    const CountCase &c = GetParam();
    CountDownLogic logic = builtInLogic();
    logic.start(c.val, ExitWay::fromHowToExit(1, false));
    QStringList shown{logic.countText()};
    bool ranOut = false;
    // The cap of 100 ends the loop even if tick never reports running out.
    while (!ranOut && shown.size() < 100) {
        ranOut = logic.tick();
        shown << logic.countText();
    }
    EXPECT_EQ(shown, c.shown);
}

// tick runs out on the tick that brings the count to zero or below. So 1 and 3 end at 0, while 0
// and -1 end after one tick at -1 and -2. 2.5 falls by whole seconds, to 1.5, 0.5 and then -0.5.
INSTANTIATE_TEST_SUITE_P(Lengths, Counting,
                         testing::Values(CountCase{1, {u"1"_s, u"0"_s}},
                                         CountCase{0, {u"0"_s, u"-1"_s}},
                                         CountCase{-1, {u"-1"_s, u"-2"_s}},
                                         CountCase{2.5, {u"2.5"_s, u"1.5"_s, u"0.5"_s, u"-0.5"_s}},
                                         CountCase{3, {u"3"_s, u"2"_s, u"1"_s, u"0"_s}}));

// With answerAtOnce false, the platform holds its answer until answerPending. end therefore
// returns ExitRequested first, and the callback has not run yet.
TEST_P(Modes, ActionTextAndOutcomeAtZero) {
    const ModeCase &c = GetParam();
    RecordingSessionExit platform;
    platform.answerAtOnce = false;
    CountDownLogic logic = builtInLogic();
    logic.start(1, ExitWay::fromHowToExit(c.how, c.force));
    EXPECT_EQ(logic.actionText(), c.actionText);
    ASSERT_TRUE(logic.tick());
    std::optional<CountDownLogic::Outcome> answered;
    CountDownLogic::EndResult result = logic.end(
        platform, [&](const CountDownLogic::EndResult &answer) { answered = answer.outcome; });
    // Only a request sent to the platform waits for an answer; the notices come back from end
    // directly.
    if (result.outcome == CountDownLogic::Outcome::ExitRequested) {
        EXPECT_FALSE(answered.has_value());
        // This delivers the held answer with the platform's default outcome, which every row that
        // sends a request expects to be accepted.
        platform.answerPending();
        ASSERT_TRUE(answered.has_value());
        result.outcome = *answered;
    }
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(platform.requestTexts(), c.requests);
}

using Outcome = CountDownLogic::Outcome;

// An unusable mode still shows the text of its rounded entry (4.5 shows the suspend text, 1.4 the
// shutdown text), but it ends with InvalidModeNotice and sends nothing. The pretend mode sends
// nothing either. Force adds "forced" to the request text, and the sleep modes report
// SleepAccepted.
INSTANTIATE_TEST_SUITE_P(
    All, Modes,
    testing::Values(
        ModeCase{"Mode0", 0, false, u""_s, Outcome::InvalidModeNotice, {}},
        ModeCase{"ShutDown", 1, false, shutdownText, Outcome::ExitAccepted, {u"power off"_s}},
        ModeCase{"ShutDownForced",
                 1,
                 true,
                 shutdownText,
                 Outcome::ExitAccepted,
                 {u"power off forced"_s}},
        ModeCase{"ReBoot", 2, false, rebootText, Outcome::ExitAccepted, {u"reboot"_s}},
        ModeCase{"ReBootForced", 2, true, rebootText, Outcome::ExitAccepted, {u"reboot forced"_s}},
        ModeCase{"Pretend", 3, false, pretendText, Outcome::PretendNotice, {}},
        ModeCase{"PretendForced", 3, true, pretendText, Outcome::PretendNotice, {}},
        ModeCase{"Suspend", 4, false, suspendText, Outcome::SleepAccepted, {u"suspend"_s}},
        ModeCase{
            "SuspendForced", 4, true, suspendText, Outcome::SleepAccepted, {u"suspend forced"_s}},
        ModeCase{"Hibernate", 5, false, hibernateText, Outcome::SleepAccepted, {u"hibernate"_s}},
        ModeCase{"Mode4_5", 4.5, false, suspendText, Outcome::InvalidModeNotice, {}},
        ModeCase{"Mode6", 6, false, u""_s, Outcome::InvalidModeNotice, {}},
        ModeCase{"Mode1_4", 1.4, false, shutdownText, Outcome::InvalidModeNotice, {}},
        ModeCase{"Mode2_5", 2.5, false, rebootText, Outcome::InvalidModeNotice, {}},
        ModeCase{"Mode7", 7, false, u""_s, Outcome::InvalidModeNotice, {}},
        ModeCase{"ModeMinus3", -3, false, u""_s, Outcome::InvalidModeNotice, {}},
        ModeCase{"ModeNaN", notANumber, false, u""_s, Outcome::InvalidModeNotice, {}},
        ModeCase{"ModeInfinity", infinity, true, u""_s, Outcome::InvalidModeNotice, {}}),
    [](const testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.name); });

struct AnswerCase {
    const char *name;
    ExitOutcome outcome;
    Outcome reported;
};

class Answers : public testing::TestWithParam<AnswerCase> {};

// A refusal and a missing answer both carry the platform's reason, in refusalReason and in
// answer.reason alike.
TEST_P(Answers, ARefusalOrNoAnswerIsReportedWithItsReason) {
    const AnswerCase &c = GetParam();
    RecordingSessionExit platform;
    platform.answerAtOnce = false;
    platform.outcome = c.outcome;
    CountDownLogic logic = builtInLogic();
    // Mode 2 selects a reboot, which is why the single recorded request reads "reboot".
    logic.start(1, ExitWay::fromHowToExit(2, false));
    logic.tick();
    std::optional<CountDownLogic::EndResult> answered;
    EXPECT_EQ(
        logic.end(platform, [&](const CountDownLogic::EndResult &answer) { answered = answer; })
            .outcome,
        Outcome::ExitRequested);
    platform.answerPending();
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->outcome, c.reported);
    EXPECT_EQ(answered->refusalReason, c.outcome.reason);
    EXPECT_EQ(answered->answer.reason, c.outcome.reason);
    EXPECT_EQ(platform.requestTexts(), QStringList{u"reboot"_s});
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Answers,
    testing::Values(
        AnswerCase{"Refused",
                   {ExitOutcome::Kind::Refused, u"\"Backup\" (PID 7) blocks shutdown: Copying"_s},
                   Outcome::ExitRefused},
        AnswerCase{"NoAnswer",
                   {ExitOutcome::Kind::NoAnswer, u"systemd-logind: no reply; the system may still "
                                                 "carry out the request"_s},
                   Outcome::NoAnswer}),
    [](const testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

// A session manager's acceptance: the request is handed on, and its later
// answer reaches only the new holder, never the countdown that is gone.
TEST(CountDownLogic, AnAcceptedRequestIsHandedOnWithoutTheCountdownsCallback) {
    RecordingSessionExit platform;
    platform.answerAtOnce = false;
    auto logic = std::make_unique<CountDownLogic>(builtInLogic());
    logic->start(1, ExitWay::fromHowToExit(1, false));
    logic->tick();
    std::vector<Outcome> countdownHeard;
    logic->end(platform, [&](const CountDownLogic::EndResult &answer) {
        countdownHeard.push_back(answer.outcome);
    });
    platform.answerPending({ExitOutcome::Kind::SessionEnding, QString()});
    ASSERT_EQ(countdownHeard, std::vector<Outcome>{Outcome::SessionEnding});

    // The job is taken out before the logic is destroyed, so it is still pending afterwards, and
    // its later refusal is read through resultOf instead of the countdown's callback.
    std::unique_ptr<ExitJob> request = logic->takeRequest();
    logic.reset();
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->pending());
    std::optional<CountDownLogic::EndResult> later;
    QObject::connect(request.get(), &ExitJob::finished,
                     [&] { later = CountDownLogic::resultOf(*request); });
    platform.answerPending({ExitOutcome::Kind::Refused, u"the session still runs"_s});
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->outcome, Outcome::ExitRefused);
    EXPECT_EQ(later->refusalReason, u"the session still runs"_s);
    // Still one: the refusal that came after the session-ending answer did not call the
    // countdown's callback again.
    EXPECT_EQ(countdownHeard.size(), 1u);
}

// Called off while the answer is awaited: the answer, should it come, is
// heard by nobody.
TEST(CountDownLogic, AnAbandonedRequestHearsNoAnswer) {
    RecordingSessionExit platform;
    platform.answerAtOnce = false;
    CountDownLogic logic = builtInLogic();
    logic.start(1, ExitWay::fromHowToExit(1, true));
    logic.tick();
    bool heard = false;
    logic.end(platform, [&](const CountDownLogic::EndResult &) { heard = true; });
    // Abandoning after end keeps the request that was already recorded, but the held answer
    // reaches no callback.
    logic.abandonRequest();
    platform.answerPending();
    EXPECT_FALSE(heard);
    EXPECT_EQ(platform.requestTexts(), QStringList{u"power off forced"_s});
}

// Even with no action text, the pretend mode still ends with its notice and puts no request to the
// platform.
TEST(CountDownLogic, PretendWithAddinHasNoActionText) {
    CountDownLogic logic;
    logic.fillToDoText(true, QStringLiteral("Shut down"), QStringLiteral("Restart"));
    logic.start(1, ExitWay::fromHowToExit(3, false));
    EXPECT_EQ(logic.actionText(), QString());
    logic.tick();
    RecordingSessionExit platform;
    EXPECT_EQ(logic.end(platform, [](const CountDownLogic::EndResult &) {}).outcome,
              Outcome::PretendNotice);
    EXPECT_TRUE(platform.requests.empty());
}
