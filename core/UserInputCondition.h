// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityCondition.h"
#include "platform/desktop/InputIdleSource.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Somebody at the keyboard or the mouse since the previous tick: someone
// reading and scrolling, typing in a program that needs little processor
// time. Where nothing tells the time since the last input, the condition is
// unavailable and holds nothing. The setting UserInput turns it off. Its
// reading tells the time since the last input (quietFor), so that an armed
// count asks it only as it reaches its goal.
//
// Each reading covers the time from the previous question to this answer,
// whatever the other conditions made the tick wait for: consecutive readings
// overlap a little (input there counts twice, which errs on the side of a
// busy machine) and never leave a gap between them.
class UserInputCondition : public ActivityCondition {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    explicit UserInputCondition(std::unique_ptr<platform::InputIdleSource> source,
                                Now now = Clock::now);

    QString name() const override;
    bool tellsQuietTime() const override { return true; }
    void prepare(const Options &options, const QDeadlineTimer &deadline) override;
    Reading read(const Options &options, const QDeadlineTimer &deadline) override;
    void skip() override { m_previousQuestion.reset(); }

    // Whether input came since the previous question: the time since the
    // last input is shorter than the time since then. The first reading
    // looks back one interval.
    static bool inputSince(std::chrono::milliseconds idle, std::chrono::nanoseconds sincePrevious);

private:
    std::unique_ptr<platform::InputIdleSource> m_source;
    Now m_now;
    // When this tick's question went out, and the previous tick's.
    std::optional<Clock::time_point> m_question;
    std::optional<Clock::time_point> m_previousQuestion;
};
