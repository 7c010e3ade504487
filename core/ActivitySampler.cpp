// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ActivitySampler.h"

#include "core/CoreLog.h"
#include "core/Options.h"

#include <QCoreApplication>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// How much earlier than planned a reading may start, rather than have the
// worker sleep again for that little.
constexpr std::chrono::milliseconds earlyStart{50};

} // namespace

// What the worker and the caller share. The worker holds it too, so that a
// worker left behind still has its conditions.
struct ActivitySampler::Shared {
    struct Job {
        Options options;
        Scope scope = Scope::Everything;
        Clock::time_point start;
        QDeadlineTimer deadline;
        std::uint64_t generation = 0; // 0: the first reading, never handed over
        // When the reading after this one will start, if the ticks go on as
        // they are: the worker sleeps until then, so that the tick that
        // schedules it need not wake it.
        std::optional<Clock::time_point> nextStart;
    };

    std::mutex mutex;
    std::condition_variable wake;
    Conditions conditions; // the worker's alone once it runs
    std::optional<Job> first;
    std::optional<Job> scheduled;
    std::optional<std::pair<std::uint64_t, Readings>> done;
    // When the worker will wake by itself; Clock::time_point::max() when it
    // waits to be told.
    Clock::time_point plannedWake = Clock::time_point::max();
    std::optional<Clock::time_point> plan;
    bool reading = false;
    bool stopping = false;
    bool finished = false;

    void work();
    std::optional<Job> nextJob(std::unique_lock<std::mutex> &lock);
    Readings readAll(const Job &job);
    static ActivityCondition::Reading skipped(ActivityCondition &condition, const Options &options);
};

// Waits for the first reading, or for the time to start the scheduled one,
// sleeping until the planned start of the next while none is scheduled yet.
// A reading starts a little early rather than with a wake-up of its own.
std::optional<ActivitySampler::Shared::Job>
ActivitySampler::Shared::nextJob(std::unique_lock<std::mutex> &lock) {
    while (!stopping) {
        if (first) {
            return std::exchange(first, std::nullopt);
        }
        const Clock::time_point now = Clock::now();
        if (scheduled && now + earlyStart >= scheduled->start) {
            plan = scheduled->nextStart;
            return std::exchange(scheduled, std::nullopt);
        }
        if (scheduled) {
            plannedWake = scheduled->start;
        } else if (plan && *plan > now) {
            plannedWake = *plan;
        } else {
            plan.reset();
            plannedWake = Clock::time_point::max();
        }
        if (plannedWake == Clock::time_point::max()) {
            wake.wait(lock);
        } else {
            wake.wait_until(lock, plannedWake);
        }
    }
    return std::nullopt;
}

void ActivitySampler::Shared::work() {
    std::unique_lock lock(mutex);
    while (std::optional<Job> job = nextJob(lock)) {
        reading = true;
        lock.unlock();
        Readings readings = readAll(*job);
        lock.lock();
        reading = false;
        if (job->generation != 0) {
            done.emplace(job->generation, std::move(readings));
            wake.notify_all();
        }
    }
    finished = true;
    wake.notify_all();
}

ActivitySource::Readings ActivitySampler::Shared::readAll(const Job &job) {
    // The bus sources' signals are posted to this thread and wait here while
    // their conditions are skipped (disarmed); taking them at every reading
    // keeps that queue short.
    QCoreApplication::sendPostedEvents();
    const auto inScope = [&job](const ActivityCondition &condition) {
        switch (job.scope) {
        case Scope::Figure:
            return condition.givesFigure();
        case Scope::Others:
            return !condition.givesFigure();
        case Scope::Everything:
            break;
        }
        return true;
    };
    for (const std::unique_ptr<ActivityCondition> &condition : conditions) {
        if (inScope(*condition)) {
            condition->prepare(job.options, job.deadline);
        }
    }
    Readings readings;
    readings.reserve(conditions.size());
    for (const std::unique_ptr<ActivityCondition> &condition : conditions) {
        readings.push_back({condition->name(), inScope(*condition)
                                                   ? condition->read(job.options, job.deadline)
                                                   : skipped(*condition, job.options)});
    }
    return readings;
}

// The figure's condition is read every tick; it is never told to forget. A
// reading not taken is shown, when it holds an armed count, as one that did
// not come in time.
ActivityCondition::Reading ActivitySampler::Shared::skipped(ActivityCondition &condition,
                                                            const Options &options) {
    if (!condition.givesFigure()) {
        condition.skip();
    }
    return {ActivityCondition::State::Skipped, options.activityTexts.readingsLate,
            condition.name() + QStringLiteral(" not read"), std::nullopt};
}

ActivitySampler::ActivitySampler(Conditions conditions) : m_shared(std::make_shared<Shared>()) {
    m_shared->conditions = std::move(conditions);
    try {
        std::thread([shared = m_shared] { shared->work(); }).detach();
    } catch (const std::system_error &error) {
        m_shared->finished = true;
        qCWarning(coreLog,
                  "Zelk: cannot start the thread that reads the activity (%s); "
                  "the machine never counts as idle",
                  error.what());
    }
}

// A worker that is between readings stops at once; one that is still
// reading gets a moment, then is left to the end of the process.
ActivitySampler::~ActivitySampler() {
    std::unique_lock lock(m_shared->mutex);
    m_shared->stopping = true;
    m_shared->wake.notify_all();
    m_shared->wake.wait_for(lock, farewell, [this] { return m_shared->finished; });
}

void ActivitySampler::takeFirstReading(const Options &options, Scope scope) {
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->first = Shared::Job{.options = options,
                                      .scope = scope,
                                      .start = Clock::now(),
                                      .deadline = QDeadlineTimer(2000),
                                      .generation = 0,
                                      .nextStart = {}};
    }
    m_shared->wake.notify_all();
}

// The worker is told only when it would otherwise sleep past the start: the
// ticks come one interval apart, and it planned for that.
void ActivitySampler::scheduleReading(const Options &options, Clock::time_point due, Scope scope) {
    const auto untilDue = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
    const auto ahead = std::min(lead, untilDue / 2);
    bool tell = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        const Clock::time_point start = due - ahead;
        m_shared->scheduled = Shared::Job{
            .options = options,
            .scope = scope,
            .start = start,
            .deadline = QDeadlineTimer(std::max<qint64>(untilDue.count(), 0)),
            .generation = ++m_generation,
            .nextStart = due + untilDue - ahead,
        };
        m_shared->done.reset();
        tell = start + earlyStart < m_shared->plannedWake;
    }
    if (tell) {
        m_shared->wake.notify_all();
    }
}

std::optional<ActivitySource::Readings> ActivitySampler::takeReadings() {
    const std::lock_guard lock(m_shared->mutex);
    // One that has not even started is too late for this tick.
    m_shared->scheduled.reset();
    std::optional<std::pair<std::uint64_t, Readings>> done = std::exchange(m_shared->done, {});
    if (!done || done->first != m_generation) {
        return std::nullopt;
    }
    return std::move(done->second);
}

void ActivitySampler::dropReading() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->scheduled.reset();
    m_shared->done.reset();
    ++m_generation;
}

bool ActivitySampler::isReading() const {
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->reading;
}

bool ActivitySampler::waitUntilReady(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_shared->mutex);
    return m_shared->wake.wait_for(
        lock, timeout, [this] { return m_shared->done && m_shared->done->first == m_generation; });
}
