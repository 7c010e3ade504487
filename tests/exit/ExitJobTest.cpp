// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/ExitJob.h"

#include "QtGTestPrinters.h"
#include "RecordingSessionExit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

using platform::ExitAction;
using platform::ExitOutcome;
using platform::ExitRequest;
using Kind = ExitOutcome::Kind;

namespace {

// What a job said, in order: "ending" for a session manager's acceptance,
// the reason of each finished outcome otherwise.
struct Heard {
    // Kept in signal order, so a test can check both which signals came and in what order.
    std::vector<QString> said;

    // The connections are made with the context object as receiver, so they are cut if it is
    // destroyed; each test keeps it alive longer than the job.
    void listenTo(ExitJob &job, QObject &context) {
        QObject::connect(&job, &ExitJob::sessionEndAccepted, &context,
                         [this](const ExitOutcome &) { said.push_back(u"ending"_s); });
        QObject::connect(&job, &ExitJob::finished, &context,
                         [this](const ExitOutcome &outcome) { said.push_back(outcome.reason); });
    }
};

// Holding the answer lets a test look at the job while its request is pending, before
// answerPending delivers the answer.
RecordingSessionExit heldPlatform() {
    RecordingSessionExit platform;
    platform.answerAtOnce = false;
    return platform;
}

struct AnswerCase {
    const char *name;
    std::vector<ExitOutcome> answers; // as the platform gives them
    std::vector<QString> heard;
    bool pendingAfter;
};

class Answers : public testing::TestWithParam<AnswerCase> {};

ExitOutcome outcome(Kind kind, const QString &reason) {
    return {kind, reason};
}

} // namespace

// A job is pending only between start and a final answer. A session-ending answer leaves it
// pending, and lastOutcome always holds the reason of the last answer given.
TEST_P(Answers, EachAnswerIsOneSignalAndTheLastIsFinal) {
    const AnswerCase &c = GetParam();
    RecordingSessionExit platform = heldPlatform();
    ExitJob job(platform, ExitRequest{ExitAction::Reboot, false});
    QObject context;
    Heard heard;
    heard.listenTo(job, context);
    EXPECT_FALSE(job.pending());
    job.start();
    EXPECT_TRUE(job.pending());
    for (const ExitOutcome &answer : c.answers) {
        platform.answerPending(answer);
    }
    EXPECT_EQ(heard.said, c.heard);
    EXPECT_EQ(job.pending(), c.pendingAfter);
    EXPECT_EQ(job.lastOutcome().reason, c.answers.back().reason);
    EXPECT_EQ(platform.requestTexts(), QStringList{u"reboot"_s});
}

// A session manager's acceptance gives sessionEndAccepted and leaves the job waiting; a refusal
// that comes after it finishes the job.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, Answers,
    testing::Values(
        AnswerCase{"Accepted", {outcome(Kind::Accepted, u"accepted"_s)}, {u"accepted"_s}, false},
        AnswerCase{"Refused", {outcome(Kind::Refused, u"refused"_s)}, {u"refused"_s}, false},
        AnswerCase{"NoAnswer", {outcome(Kind::NoAnswer, u"late"_s)}, {u"late"_s}, false},
        AnswerCase{
            "SessionEnding", {outcome(Kind::SessionEnding, u"ending"_s)}, {u"ending"_s}, true},
        AnswerCase{"SessionWentOn",
                   {outcome(Kind::SessionEnding, u"ending"_s),
                    outcome(Kind::Refused, u"the session still runs"_s)},
                   {u"ending"_s, u"the session still runs"_s},
                   false}),
    [](const testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

// A platform that answered twice is heard once: the first last answer counts.
TEST(ExitJob, NothingIsHeardAfterTheLastAnswer) {
    RecordingSessionExit platform = heldPlatform();
    ExitJob job(platform, ExitRequest{ExitAction::PowerOff, true});
    QObject context;
    Heard heard;
    heard.listenTo(job, context);
    job.start();
    platform.answerPending(outcome(Kind::NoAnswer, u"late"_s));
    // The first answer was already final, so the accepted answer that follows is not heard, and
    // noAnswer stays true.
    job.start(); // sends nothing a second time
    platform.answerPending(outcome(Kind::Accepted, u"accepted after all"_s));
    EXPECT_EQ(heard.said, std::vector<QString>{u"late"_s});
    EXPECT_TRUE(job.noAnswer());
    EXPECT_EQ(platform.requestTexts(), QStringList{u"power off forced"_s});
}

// The request is sent before the job goes out of scope, but an answer that arrives after its
// destruction emits no signal to the listener.
TEST(ExitJob, ADestroyedJobHearsNothingAndTellsNobody) {
    RecordingSessionExit platform = heldPlatform();
    QObject context;
    Heard heard;
    {
        auto job = std::make_unique<ExitJob>(platform, ExitRequest{ExitAction::Suspend, false});
        heard.listenTo(*job, context);
        job->start();
        // A suspend counts as a sleep, and its request text carries no "forced".
        EXPECT_TRUE(job->isSleep());
    }
    platform.answerPending(outcome(Kind::Accepted, u"accepted"_s));
    EXPECT_TRUE(heard.said.empty());
    EXPECT_EQ(platform.requestTexts(), QStringList{u"suspend"_s});
}
