// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestReadings.h"
#include "core/ActivitySource.h"
#include "core/Options.h"

#include <optional>
#include <utility>

// Readings ready at every tick that has one scheduled, as the real sampler
// has them when its worker is done in time: the processor at `usage` percent
// (judged by the real rule against the threshold scheduled with) and
// whatever `others` say, or Skipped for them when the reading was scheduled
// for the figure only. With `hung`, no reading is ever ready, as when a
// /proc file stops answering. Counts the readings scheduled and taken.
class FakeActivitySource : public ActivitySource {
public:
    std::optional<int> usage = 7;
    Readings others;
    bool hung = false;
    int firstReadings = 0;
    int schedules = 0;
    int taken = 0;

    void takeFirstReading(const Options &, Scope) override { ++firstReadings; }
    void scheduleReading(const Options &options, Clock::time_point, Scope scope) override {
        ++schedules;
        m_options = options;
        m_scope = scope;
    }
    std::optional<Readings> takeReadings() override {
        const std::optional<Options> options = std::exchange(m_options, std::nullopt);
        if (!options || hung) {
            return std::nullopt;
        }
        ++taken;
        Readings readings{TestReadings::processor(usage, options->StartExitRate)};
        for (const NamedReading &other : others) {
            readings.push_back(
                m_scope == Scope::Everything
                    ? other
                    : TestReadings::condition(other.name, TestReadings::State::Skipped));
        }
        return readings;
    }
    void dropReading() override { m_options.reset(); }

    bool isScheduled() const { return m_options.has_value(); }

private:
    std::optional<Options> m_options;
    Scope m_scope = Scope::Everything;
};
