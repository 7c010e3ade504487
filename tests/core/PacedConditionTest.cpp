// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PacedCondition.h"
#include "core/Options.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using State = ActivityCondition::State;

namespace {

const QDeadlineTimer noDeadline;

// A condition over a bus: counts its questions, and answers with the state
// it is told, numbered by question in the log detail.
class CountingCondition : public ActivityCondition {
public:
    int questions = 0;
    int skips = 0;
    State state = State::Quiet;

    QString name() const override { return QStringLiteral("remote login"); }
    void prepare(const Options &, const QDeadlineTimer &) override { ++questions; }
    Reading read(const Options &, const QDeadlineTimer &) override {
        return {state, {}, QString::number(questions), std::nullopt};
    }
    void skip() override { ++skips; }
};

class PacedConditionTest : public testing::Test {
protected:
    PacedConditionTest() {
        auto counting = std::make_unique<CountingCondition>();
        inner = counting.get();
        paced = std::make_unique<PacedCondition>(std::move(counting), [this] { return now; });
    }

    // One tick's reading at this time (ms), as the sampler takes it.
    ActivityCondition::Reading tickAt(int milliseconds) {
        now = PacedCondition::Clock::time_point(std::chrono::milliseconds(milliseconds));
        paced->prepare(options, noDeadline);
        return paced->read(options, noDeadline);
    }

    PacedCondition::Clock::time_point now;
    Options options;
    CountingCondition *inner = nullptr;
    std::unique_ptr<PacedCondition> paced;
};

// Ticks of a hand-edited interval far below a second: one question a second,
// the last answer in between.
TEST_F(PacedConditionTest, AsksAtMostOnceASecond) {
    std::vector<QString> answers;
    for (const int at : {0, 1, 400, 899, 950, 1500, 1849, 2600}) {
        answers.push_back(tickAt(at).logDetail);
    }
    EXPECT_EQ(inner->questions, 3);
    EXPECT_EQ(answers, (std::vector<QString>{u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"2"_s, u"2"_s, u"2"_s,
                                             u"3"_s}));
}

// A tick a second asks at every tick, though its timer fires a little early
// now and then.
TEST_F(PacedConditionTest, TicksASecondApartAskAtEveryTick) {
    for (const int at : {0, 980, 1990, 2950, 3950}) {
        tickAt(at);
    }
    EXPECT_EQ(inner->questions, 5);
}

// What was answered holds until the next question: a lock held stays held.
TEST_F(PacedConditionTest, TheLastAnswerIsGivenAgainAsItWas) {
    inner->state = State::Active;
    EXPECT_EQ(tickAt(0).state, State::Active);
    inner->state = State::Quiet;
    EXPECT_EQ(tickAt(500).state, State::Active);
    EXPECT_EQ(tickAt(1000).state, State::Quiet);
}

// Skipped (the reservation disarmed): the next reading asks at once, as
// the condition itself starts afresh.
TEST_F(PacedConditionTest, AfterASkipTheNextReadingAsks) {
    tickAt(0);
    paced->skip();
    EXPECT_EQ(inner->skips, 1);
    tickAt(100);
    EXPECT_EQ(inner->questions, 2);
}

TEST_F(PacedConditionTest, KeepsTheNameOfItsCondition) {
    EXPECT_EQ(paced->name(), u"remote login"_s);
    EXPECT_FALSE(paced->givesFigure());
}

} // namespace
