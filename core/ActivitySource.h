#pragma once

#include "core/ActivityCondition.h"

#include <QDeadlineTimer>

#include <functional>
#include <vector>

struct Options;

// One reading of every activity condition per call, taken off the caller's
// thread; the monitor depends on this, not on how the readings are taken.
class ActivitySource {
public:
    // Each condition's reading, with its name.
    struct NamedReading {
        QString name;
        ActivityCondition::Reading reading;
    };
    using Readings = std::vector<NamedReading>;
    using Handler = std::function<void(const Readings &)>;

    virtual ~ActivitySource() = default;

    // Starts one reading with these settings; the conditions that ask other
    // processes give them until the deadline. `done` is called once, on the
    // caller's thread from its event loop and never from inside this call,
    // unless dropReading() comes first. An empty `done` takes a reading only
    // to have something to compare the next one with. Not while isReading().
    virtual void startReading(const Options &options, const QDeadlineTimer &deadline,
                              Handler done) = 0;
    // The reading under way, if any, is not handed over when it ends.
    virtual void dropReading() = 0;
    // Whether a reading is under way, also one that was dropped: a reading
    // that never ends keeps it true, and no second one may start.
    virtual bool isReading() const = 0;
};
