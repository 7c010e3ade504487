// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivitySource.h"
#include "core/ProcessorCondition.h"

#include <optional>

// Readings of the activity conditions as tests need them. Tests that include
// it link zelk_core.
namespace TestReadings {

using State = ActivityCondition::State;

// The processor's reading of a busiest processor at `usage` percent (none:
// the statistics could not be read), judged against the threshold by the
// real rule.
inline ActivitySource::NamedReading processor(std::optional<int> usage, double startExitRate,
                                              double processorsWorth = 0) {
    if (!usage) {
        return {QStringLiteral("processor"),
                {State::Unknown, QStringLiteral("CPU使用率を読めません"),
                 QStringLiteral("processor usage cannot be read"), std::nullopt}};
    }
    return {QStringLiteral("processor"),
            ProcessorCondition::readingFor({*usage, processorsWorth}, startExitRate)};
}

// Another condition's reading; one that holds gets a detail of its name,
// and one that holds or is unavailable a log detail.
inline ActivitySource::NamedReading condition(const QString &name, State state) {
    const bool holds = state == State::Active || state == State::Unknown || state == State::Skipped;
    const bool told = holds || state == State::Unavailable;
    return {name,
            {state, holds ? name + QStringLiteral(" detail") : QString(),
             told ? name + QStringLiteral(" log") : QString(), std::nullopt}};
}

} // namespace TestReadings
