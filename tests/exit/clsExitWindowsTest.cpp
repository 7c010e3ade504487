// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/clsExitWindows.h"

#include "QtGTestPrinters.h"
#include "RecordingSessionExit.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

using platform::ExitOutcome;
using platform::ExitRequest;

namespace {

using Request = std::function<std::int32_t(clsExitWindows &)>;
using Kind = ExitOutcome::Kind;

// Member-function pointers wrapped so a case table can hold any of the four requests and call one
// as request(exitWindows).
const Request shutDown = &clsExitWindows::ShutDown;
const Request logOff = &clsExitWindows::LogOff;
const Request reBoot = &clsExitWindows::ReBoot;
const Request powerOff = &clsExitWindows::PowerOff;

// Every request the class can make: the flag word it builds and the request
// that word stands for.
struct FlagCase {
    const char *name;
    Request request;
    bool force;
    // The table gives 1 for shut down, 2 for reboot, 8 for power off and 0 for log off; force adds
    // 4, so 1 becomes 5 and 8 becomes 12.
    std::int32_t flagWord;
    QString decoded;
};

class FlagWords : public testing::TestWithParam<FlagCase> {};

// Answers are held until answerPending(), so a test can see a request while it is still pending.
RecordingSessionExit heldPlatform() {
    RecordingSessionExit platform;
    platform.answerAtOnce = false;
    return platform;
}

} // namespace

// The constructor sends nothing, and every reading starts at zero or false.
TEST(ExitWindows, NewObjectIsNotForcedAndHasNoResult) {
    RecordingSessionExit platform = heldPlatform();
    clsExitWindows exitWindows(platform);
    EXPECT_FALSE(exitWindows.force());
    EXPECT_EQ(exitWindows.forceFlags(), 0);
    EXPECT_EQ(exitWindows.lastResult(), 0);
    EXPECT_FALSE(exitWindows.pending());
    EXPECT_TRUE(platform.requests.empty());
}

TEST_P(FlagWords, EachRequestBuildsItsFlagWordAndSendsWhatItMeans) {
    const FlagCase &c = GetParam();
    RecordingSessionExit platform = heldPlatform();
    clsExitWindows exitWindows(platform);
    exitWindows.setForce(c.force);
    // A request returns 0 at once; with a held platform the answer comes later, and exactly one
    // request is recorded.
    EXPECT_EQ(c.request(exitWindows), 0);
    EXPECT_EQ(platform.requestTexts(), QStringList{c.decoded});

    // decodeFlags is static and reads the word alone, so it must agree with what the object sent.
    const std::optional<ExitRequest> decoded = clsExitWindows::decodeFlags(c.flagWord);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(RecordingSessionExit::text(*decoded), c.decoded);
}

// ShutDown and PowerOff build different words but send the same power-off request.
INSTANTIATE_TEST_SUITE_P(
    AllRequests, FlagWords,
    testing::Values(FlagCase{"LogOff", logOff, false, 0, u"log off"_s},
                    FlagCase{"ShutDown", shutDown, false, 1, u"power off"_s},
                    FlagCase{"ReBoot", reBoot, false, 2, u"reboot"_s},
                    FlagCase{"PowerOff", powerOff, false, 8, u"power off"_s},
                    FlagCase{"LogOffForced", logOff, true, 4, u"log off forced"_s},
                    FlagCase{"ShutDownForced", shutDown, true, 5, u"power off forced"_s},
                    FlagCase{"ReBootForced", reBoot, true, 6, u"reboot forced"_s},
                    FlagCase{"PowerOffForced", powerOff, true, 12, u"power off forced"_s},
                    FlagCase{"Suspend", &clsExitWindows::Suspend, false,
                             clsExitWindows::SLEEP_SUSPEND, u"suspend"_s},
                    FlagCase{"HibernateForced", &clsExitWindows::Hibernate, true,
                             clsExitWindows::SLEEP_HIBERNATE | clsExitWindows::EWX_FORCE,
                             u"hibernate forced"_s}),
    [](const testing::TestParamInfo<FlagCase> &info) { return std::string(info.param.name); });

TEST(ExitWindows, AWordThatNamesNoSingleActionDecodesToNothing) {
    // 3, 9 and 10 join two actions from the table above (1|2, 1|8, 2|8) and 7 adds force to 3;
    // none of these, nor 16 or -1, decodes to a request.
    for (const std::int32_t flags : {3, 7, 9, 10, 16, -1}) {
        EXPECT_FALSE(clsExitWindows::decodeFlags(flags).has_value()) << flags;
    }
}

// Writing force back to false must clear the 4 again, and the next request goes out unforced.
TEST(ExitWindows, ForceWrittenBackToFalseClearsTheFlagWord) {
    RecordingSessionExit platform = heldPlatform();
    clsExitWindows exitWindows(platform);
    exitWindows.setForce(true);
    EXPECT_TRUE(exitWindows.force());
    EXPECT_EQ(exitWindows.forceFlags(), 4);
    exitWindows.setForce(false);
    EXPECT_FALSE(exitWindows.force());
    EXPECT_EQ(exitWindows.forceFlags(), 0);
    exitWindows.ShutDown();
    EXPECT_EQ(platform.requestTexts(), QStringList{u"power off"_s});
}

// Force is a setting of the object, not used up by one request.
TEST(ExitWindows, ForceKeepsItsValueAcrossRequests) {
    RecordingSessionExit platform = heldPlatform();
    clsExitWindows exitWindows(platform);
    exitWindows.setForce(true);
    exitWindows.ShutDown();
    exitWindows.ReBoot();
    EXPECT_EQ(platform.requestTexts(), (QStringList{u"power off forced"_s, u"reboot forced"_s}));
}

// lastResult is 1 only for Accepted; refusalReason takes the outcome's message and noAnswer holds
// only for NoAnswer.
struct AnswerCase {
    const char *name;
    ExitOutcome outcome;
    std::int32_t lastResult;
    QString refusalReason;
    bool noAnswer;
};

class Answers : public testing::TestWithParam<AnswerCase> {};

// Each request sets lastResult back to 0 and marks itself pending, even after an accepted answer
// to the one before; the answer then sets the result and emits answered once, four times in all.
TEST_P(Answers, TheAnswerComesLaterAndIsKept) {
    const AnswerCase &c = GetParam();
    RecordingSessionExit platform = heldPlatform();
    platform.outcome = c.outcome;
    clsExitWindows exitWindows(platform);
    int answers = 0;
    QObject::connect(&exitWindows, &clsExitWindows::answered, [&] { ++answers; });
    for (const Request &request : {shutDown, logOff, reBoot, powerOff}) {
        EXPECT_EQ(request(exitWindows), 0);
        EXPECT_TRUE(exitWindows.pending());
        EXPECT_EQ(exitWindows.lastResult(), 0);
        platform.answerPending();
        EXPECT_FALSE(exitWindows.pending());
        EXPECT_EQ(exitWindows.lastResult(), c.lastResult);
        EXPECT_EQ(exitWindows.refusalReason(), c.refusalReason);
        EXPECT_EQ(exitWindows.noAnswer(), c.noAnswer);
    }
    EXPECT_EQ(answers, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Answers,
    testing::Values(AnswerCase{"Accepted", {Kind::Accepted, QString()}, 1, QString(), false},
                    AnswerCase{"Refused",
                               {Kind::Refused, u"org.freedesktop.DBus.Error.AccessDenied: no"_s},
                               0,
                               u"org.freedesktop.DBus.Error.AccessDenied: no"_s,
                               false},
                    AnswerCase{
                        "NoAnswer", {Kind::NoAnswer, u"no reply"_s}, 0, u"no reply"_s, true}),
    [](const testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

// A later accepted answer must empty the reason left by a refusal, not keep it beside a result of
// 1.
TEST(ExitWindows, AnAcceptedRequestClearsAnEarlierRefusal) {
    RecordingSessionExit platform = heldPlatform();
    platform.outcome = {Kind::Refused, QStringLiteral("blocked")};
    clsExitWindows exitWindows(platform);
    exitWindows.ShutDown();
    platform.answerPending();
    ASSERT_EQ(exitWindows.refusalReason(), QStringLiteral("blocked"));
    platform.outcome = {Kind::Accepted, QString()};
    exitWindows.ShutDown();
    platform.answerPending();
    EXPECT_EQ(exitWindows.lastResult(), 1);
    EXPECT_TRUE(exitWindows.refusalReason().isEmpty());
}

// Two requests go out before any answer; answered fires once and the kept reason comes from the
// latest request. Both outcomes carry the same text, so the count is what tells them apart.
TEST(ExitWindows, OnlyTheAnswerToTheLatestRequestCounts) {
    RecordingSessionExit platform = heldPlatform();
    platform.outcome = {Kind::Refused, QStringLiteral("refused")};
    clsExitWindows exitWindows(platform);
    int answers = 0;
    QObject::connect(&exitWindows, &clsExitWindows::answered, [&] { ++answers; });
    exitWindows.ShutDown();
    exitWindows.ReBoot();
    platform.answerPending(); // both answers arrive; the first is stale
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(exitWindows.refusalReason(), QStringLiteral("refused"));
}

// The object is destroyed with a request pending; the platform outlives it, and the late answer
// must neither reach the object nor fire the connected lambda.
TEST(ExitWindows, NoAnswerReachesAnObjectThatIsGone) {
    RecordingSessionExit platform = heldPlatform();
    int answers = 0;
    {
        clsExitWindows exitWindows(platform);
        QObject::connect(&exitWindows, &clsExitWindows::answered, [&] { ++answers; });
        exitWindows.ShutDown();
    }
    platform.answerPending();
    EXPECT_EQ(answers, 0);
}
