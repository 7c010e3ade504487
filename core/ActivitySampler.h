#pragma once

#include "core/ActivityCondition.h"
#include "core/ActivitySource.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>

// Reads a list of activity conditions, the processor among them, on a worker
// thread of its own, and hands each tick's readings to the thread that asked
// by a queued call. Every condition is read once per reading: first all of
// them prepare (send their questions), then all of them read.
//
// A reading that hangs (a /proc file served by a program that stopped
// answering) leaves the worker stuck: the caller goes on, sees isReading()
// and starts no second reading. At the end the worker is given a moment to
// finish and is otherwise left behind, never waited for: it ends with the
// process, and owns the conditions until then. Should the worker thread not
// start at all, no reading ever ends, which holds the count as well.
class ActivitySampler : public ActivitySource {
public:
    using Conditions = std::vector<std::unique_ptr<ActivityCondition>>;

    // How long the end waits for a worker that is still reading.
    static constexpr std::chrono::milliseconds farewell{200};

    explicit ActivitySampler(Conditions conditions);
    ~ActivitySampler() override;
    ActivitySampler(const ActivitySampler &) = delete;
    ActivitySampler &operator=(const ActivitySampler &) = delete;

    void startReading(const Options &options, const QDeadlineTimer &deadline,
                      Handler done) override;
    void dropReading() override;
    bool isReading() const override { return m_reading; }

private:
    struct Shared;

    void arrived(std::uint64_t generation, const Readings &readings);

    std::shared_ptr<Shared> m_shared;
    // Lives on the caller's thread: the worker's results are queued to it.
    QObject m_receiver;
    Handler m_done;
    std::uint64_t m_generation = 0;
    bool m_reading = false;
};
