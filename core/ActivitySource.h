// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityCondition.h"
#include "core/Options.h"

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// Ticks, and reads every activity condition at each tick, off the caller's
// thread, and hands each tick's readings to the caller's thread in one
// queued call. The monitor says how often, what to read and with which
// settings; its tick is the arrival of the readings. The monitor depends on
// this, not on how the readings are taken.
class ActivitySource {
public:
    using Clock = std::chrono::steady_clock;

    // Each condition's reading, with its name.
    struct NamedReading {
        QString name;
        ActivityCondition::Reading reading;
        bool operator==(const NamedReading &) const = default;
    };
    using Readings = std::vector<NamedReading>;

    // Which conditions a tick reads. Those not read say Skipped (and are
    // told to skip), except in Counting and Goal, where a condition that
    // tells how long it has been quiet (ActivityCondition::tellsQuietTime)
    // says Deferred: the count asks it once, as it reaches its goal.
    enum class Scope {
        // Only the one that gives the figure the window shows: disarmed.
        Figure,
        // All but that one and those that tell their quiet time: at once on
        // arming, so that the next tick has something to compare with and
        // the figure's interval stays whole.
        Others,
        // All but those that tell their quiet time: an armed tick.
        Counting,
        // All, those that tell their quiet time last and only when none of
        // the others holds: the armed tick that would reach the goal.
        Goal,
        // All: while a countdown is watched.
        Everything,
    };

    // What the ticks do: every `interval` they read `scope` with `options`.
    struct Plan {
        Options options;
        std::chrono::milliseconds interval{3000};
        Scope scope = Scope::Figure;
    };

    // A tick's readings, or nothing when they did not come in time (late,
    // or stuck in a read that hangs: then every tick while it hangs brings
    // nothing, and no other reading starts).
    using Delivery = std::function<void(std::optional<Readings> readings)>;

    virtual ~ActivitySource() = default;

    // Where the readings go, on the thread that made the source.
    virtual void deliverTo(Delivery delivery) = 0;
    // Takes a reading at once, only to have something to compare the next
    // tick's reading with; it is never delivered.
    virtual void takeFirstReading(const Options &options, Scope scope) = 0;
    // What the ticks from the next on read. A new interval starts them
    // afresh, one interval from now; otherwise they keep their time.
    virtual void follow(const Plan &plan) = 0;
    // Stops the ticks (false) or starts them afresh, one interval from now.
    // A tick's readings not delivered yet are dropped.
    virtual void setRunning(bool running) = 0;
};
