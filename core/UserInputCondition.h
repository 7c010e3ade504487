// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityCondition.h"
#include "platform/desktop/InputIdleSource.h"

#include <chrono>
#include <memory>
#include <optional>

// Somebody at the keyboard or the mouse since the previous tick: someone
// reading and scrolling, typing in a program that needs little processor
// time. Where nothing tells the time since the last input, the condition is
// unavailable and holds nothing. Options::UserInput turns it off.
class UserInputCondition : public ActivityCondition {
public:
    using Clock = std::chrono::steady_clock;

    explicit UserInputCondition(std::unique_ptr<platform::InputIdleSource> source);

    QString name() const override;
    void prepare(const Options &options, const QDeadlineTimer &deadline) override;
    Reading read(const Options &options, const QDeadlineTimer &deadline) override;
    void skip() override { m_previous.reset(); }

    // Whether input came since the previous reading: the time since the last
    // input is shorter than the time since then. The first reading looks
    // back one interval.
    static bool inputSince(std::chrono::milliseconds idle, std::chrono::nanoseconds sincePrevious);

private:
    std::unique_ptr<platform::InputIdleSource> m_source;
    std::optional<Clock::time_point> m_previous;
};
