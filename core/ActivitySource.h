// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityCondition.h"

#include <chrono>
#include <optional>
#include <vector>

struct Options;

// One reading of every activity condition per monitor tick, taken off the
// caller's thread ahead of the tick, so that the tick finds it ready and the
// caller's thread wakes only for its timer. The monitor depends on this, not
// on how the readings are taken.
class ActivitySource {
public:
    using Clock = std::chrono::steady_clock;

    // Each condition's reading, with its name.
    struct NamedReading {
        QString name;
        ActivityCondition::Reading reading;
    };
    using Readings = std::vector<NamedReading>;

    // Which conditions a reading reads: all of them, only the one that gives
    // the figure the window shows, or all the others (those not read say
    // Skipped). The figure's condition is read every tick anyway: reading
    // the others alone gives them something to compare with, and leaves the
    // figure's interval whole.
    enum class Scope { Figure, Others, Everything };

    virtual ~ActivitySource() = default;

    // Takes a reading at once, only to have something to compare the next
    // tick's reading with; it is never handed over.
    virtual void takeFirstReading(const Options &options, Scope scope) = 0;
    // Reads ahead with these settings so that the readings are ready at
    // `due`, the next tick; the conditions that ask other processes give them
    // until then. Replaces a reading scheduled before.
    virtual void scheduleReading(const Options &options, Clock::time_point due, Scope scope) = 0;
    // The readings scheduled for this tick when they are ready; nothing when
    // they are not (late, or stuck in a read that hangs: no second reading
    // starts while one is under way) or none was scheduled. The schedule is
    // used up either way.
    virtual std::optional<Readings> takeReadings() = 0;
    // Forgets the reading scheduled, as for a pause.
    virtual void dropReading() = 0;
};
