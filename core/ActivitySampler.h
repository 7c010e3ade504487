// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityCondition.h"
#include "core/ActivitySource.h"

#include <chrono>
#include <cstdint>
#include <memory>

// Reads a list of activity conditions, the processor among them, on a worker
// thread of its own, a little ahead of each tick, and keeps the readings for
// the tick to take. Every condition is read once per reading: first all of
// them prepare (send their questions), then all of them read.
//
// A reading that hangs (a /proc file served by a program that stopped
// answering) leaves the worker stuck: the ticks find no readings and start
// no others. At the end the worker is given a moment to finish and is
// otherwise left behind, never waited for: it ends with the process, and
// owns the conditions until then. Should the worker thread not start at all,
// no readings are ever ready, which holds the count as well.
class ActivitySampler : public ActivitySource {
public:
    using Conditions = std::vector<std::unique_ptr<ActivityCondition>>;

    // How long before its tick a reading starts, at most half the interval:
    // readings take milliseconds, this leaves the buses and a loaded machine
    // room to answer.
    static constexpr std::chrono::milliseconds lead{500};
    // How long the end waits for a worker that is still reading.
    static constexpr std::chrono::milliseconds farewell{200};

    explicit ActivitySampler(Conditions conditions);
    ~ActivitySampler() override;
    ActivitySampler(const ActivitySampler &) = delete;
    ActivitySampler &operator=(const ActivitySampler &) = delete;

    void takeFirstReading(const Options &options, Scope scope) override;
    void scheduleReading(const Options &options, Clock::time_point due, Scope scope) override;
    std::optional<Readings> takeReadings() override;
    void dropReading() override;

    // Whether the worker is reading now.
    bool isReading() const;
    // Waits up to `timeout` for the scheduled readings to be ready, for a
    // caller that may wait (tests, benchmarks); whether they are.
    bool waitUntilReady(std::chrono::milliseconds timeout);

private:
    struct Shared;

    std::shared_ptr<Shared> m_shared;
    std::uint64_t m_generation = 0;
};
