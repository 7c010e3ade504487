// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityCondition.h"
#include "core/ActivitySource.h"
#include "platform/kernel/StallAlarm.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>

// Ticks on a worker thread of its own, which sleeps until each tick, reads
// the conditions the plan names there and then (first all of them prepare,
// that is send their questions, then all of them read), and hands the
// readings to the thread that made the sampler in one queued call. Nothing
// else wakes for a tick. While the reservation is not armed, a tick whose
// readings are those handed over last is not handed over at all.
//
// A reading that hangs (a /proc file served by a program that stopped
// answering) leaves the worker stuck. An alarm armed before each reading and
// disarmed after it rings on the making thread when it takes too long, and
// then once an interval while it hangs: each ring hands over "no reading",
// and what the stuck reading brings in the end is dropped. At the end the
// worker is given a moment to finish and is otherwise left behind, never
// waited for: it ends with the process, and owns the conditions until then.
// Should the worker thread not start at all, the alarm rings for every
// tick, which holds the count as well.
class ActivitySampler : public ActivitySource {
public:
    using Conditions = std::vector<std::unique_ptr<ActivityCondition>>;

    // How long the conditions that ask other processes give them, at most
    // half the interval; the one that tells its quiet time, asked after the
    // others, gets as long again.
    static constexpr std::chrono::milliseconds readingTime{500};
    // How much longer than both the alarm waits before a reading counts as
    // late.
    static constexpr std::chrono::milliseconds grace{100};
    // How long the end waits for a worker that is still reading.
    static constexpr std::chrono::milliseconds farewell{200};

    // alarm: by default a platform::TimerFdStallAlarm.
    explicit ActivitySampler(Conditions conditions,
                             std::unique_ptr<platform::StallAlarm> alarm = nullptr);
    ~ActivitySampler() override;
    ActivitySampler(const ActivitySampler &) = delete;
    ActivitySampler &operator=(const ActivitySampler &) = delete;

    void deliverTo(Delivery delivery) override;
    void takeFirstReading(const Options &options, Scope scope) override;
    void follow(const Plan &plan) override;
    void setRunning(bool running) override;

    // Whether the worker is reading now.
    bool isReading() const;
    // The interval the ticks keep, none before the first plan.
    std::optional<std::chrono::milliseconds> interval() const;
    // Whether it ticks: planned and running.
    bool isTicking() const;

    // How long the conditions get for one reading at this interval.
    static std::chrono::milliseconds readingTimeFor(std::chrono::milliseconds interval);

private:
    struct Shared;

    void deliver(std::uint64_t generation, std::optional<Readings> readings);
    void rang();

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<platform::StallAlarm> m_alarm;
    std::unique_ptr<QObject> m_receiver;
    Delivery m_delivery;
};
