// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityCondition.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// A condition that asks another process (logind, the desktop, the X server)
// at most once a second, whatever the interval the settings ask for: within
// a second of its last question it gives the last answer again. A
// hand-edited interval of a few milliseconds must not flood the buses. Ticks
// a second apart still ask at every tick when their timer fires a little
// early: the pace allows for that much jitter.
class PacedCondition : public ActivityCondition {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    static constexpr std::chrono::milliseconds pace{1000};
    static constexpr std::chrono::milliseconds jitter{100};

    explicit PacedCondition(std::unique_ptr<ActivityCondition> condition, Now now = Clock::now);

    QString name() const override { return m_condition->name(); }
    bool givesFigure() const override { return m_condition->givesFigure(); }
    bool tellsQuietTime() const override { return m_condition->tellsQuietTime(); }
    void prepare(const Options &options, const QDeadlineTimer &deadline) override;
    Reading read(const Options &options, const QDeadlineTimer &deadline) override;
    void skip() override;

private:
    std::unique_ptr<ActivityCondition> m_condition;
    Now m_now;
    std::optional<Clock::time_point> m_asked;
    std::optional<Reading> m_last;
    bool m_reuse = false;
};
