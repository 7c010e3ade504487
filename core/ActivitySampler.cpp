// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ActivitySampler.h"

#include "core/CoreLog.h"
#include "core/Options.h"
#include "platform/kernel/StallAlarm.h"
#include "platform/kernel/TimerFdStallAlarm.h"

#include <QCoreApplication>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

using platform::StallAlarm;
using platform::TimerFdStallAlarm;

namespace {

using Scope = ActivitySource::Scope;
using Clock = ActivitySource::Clock;

// What a condition does in a reading of a scope: read with the first
// questions, read after those when none of them holds, skip, or wait for
// the count's goal.
enum class Turn { Now, Last, Skip, Defer };

Turn turnOf(const ActivityCondition &condition, Scope scope) {
    if (condition.givesFigure()) {
        return scope == Scope::Others ? Turn::Skip : Turn::Now;
    }
    const bool tellsQuietTime = condition.tellsQuietTime();
    switch (scope) {
    case Scope::Figure:
        return Turn::Skip;
    case Scope::Others:
        return tellsQuietTime ? Turn::Skip : Turn::Now;
    case Scope::Counting:
        return tellsQuietTime ? Turn::Defer : Turn::Now;
    case Scope::Goal:
        return tellsQuietTime ? Turn::Last : Turn::Now;
    case Scope::Everything:
        break;
    }
    return Turn::Now;
}

} // namespace

// What the worker and the making thread share. The worker holds it too, so
// that a worker left behind still has its conditions.
struct ActivitySampler::Shared {
    struct Job {
        Options options;
        Scope scope = Scope::Everything;
        std::chrono::milliseconds interval{0};
        bool first = false; // only compared with, never handed over
    };

    std::mutex mutex;
    // Held while readings are posted, apart from `mutex`, so that the
    // making thread, woken by the post, does not wait for the worker to
    // let go of `mutex`. The end takes both to set `stopping`.
    std::mutex posting;
    std::condition_variable wake;
    Conditions conditions; // the worker's alone once it runs
    // The making thread's: the alarm, and what receives the readings there.
    // Used under the lock (the receiver under `posting`) and only until
    // `stopping`.
    StallAlarm *alarm = nullptr;
    QObject *receiver = nullptr;
    ActivitySampler *owner = nullptr;

    std::optional<Job> first;
    std::optional<Plan> plan;
    bool running = true;
    std::optional<Clock::time_point> nextTick;
    // Counts the pauses: readings taken before one are not handed over.
    std::uint64_t generation = 0;
    // What was handed over last, unless a ring said "no reading" since.
    std::optional<Readings> handedOver;
    bool reading = false;
    // The alarm rang for the reading under way: it is too late.
    bool late = false;
    bool stopping = false;
    bool finished = false;

    void work();
    std::optional<Job> nextJob(std::unique_lock<std::mutex> &lock);
    void startTicks();
    void watchStuckReading();
    Readings readAll(const Job &job);
    // What to hand over of a reading, none when nothing.
    std::optional<std::pair<std::uint64_t, Readings>> toHandOver(const Job &job, Readings readings);
    void post(std::uint64_t generation, Readings readings);
    static ActivityCondition::Reading skipped(ActivityCondition &condition, const Options &options);
    static ActivityCondition::Reading deferred(ActivityCondition &condition);
};

void ActivitySampler::Shared::startTicks() {
    nextTick = plan ? std::optional(Clock::now() + plan->interval) : std::nullopt;
}

// A reading that hangs on through a pause or a new interval is watched
// again from then on; so are the ticks of a worker that never started.
void ActivitySampler::Shared::watchStuckReading() {
    if (reading && running && plan) {
        alarm->arm(plan->interval, plan->interval);
    }
}

// Waits for the first reading, or sleeps until the next tick: a tick wakes
// the worker at its time, and nothing else does.
std::optional<ActivitySampler::Shared::Job>
ActivitySampler::Shared::nextJob(std::unique_lock<std::mutex> &lock) {
    while (!stopping) {
        if (first) {
            return std::exchange(first, std::nullopt);
        }
        if (!running || !plan || !nextTick) {
            wake.wait(lock);
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (now < *nextTick) {
            wake.wait_until(lock, *nextTick);
            continue;
        }
        // Ticks missed while a reading hung are not made up for.
        *nextTick += plan->interval;
        if (*nextTick <= now) {
            nextTick = now + plan->interval;
        }
        return Job{plan->options, plan->scope, plan->interval, false};
    }
    return std::nullopt;
}

void ActivitySampler::Shared::work() {
    std::unique_lock lock(mutex);
    while (std::optional<Job> job = nextJob(lock)) {
        reading = true;
        late = false;
        const std::chrono::milliseconds period =
            std::max(plan ? plan->interval : job->interval, std::chrono::milliseconds(1));
        // The quiet time, when asked, gets a reading time of its own.
        alarm->arm(2 * readingTimeFor(period) + grace, period);
        lock.unlock();
        Readings readings = readAll(*job);
        lock.lock();
        reading = false;
        if (stopping) {
            break;
        }
        alarm->disarm();
        if (!job->first && !late) {
            std::optional<std::pair<std::uint64_t, Readings>> handed =
                toHandOver(*job, std::move(readings));
            if (handed) {
                lock.unlock();
                post(handed->first, std::move(handed->second));
                lock.lock();
            }
        }
    }
    finished = true;
    wake.notify_all();
}

// Disarmed, the same readings again change nothing that shows: the making
// thread is not woken for them.
std::optional<std::pair<std::uint64_t, ActivitySource::Readings>>
ActivitySampler::Shared::toHandOver(const Job &job, Readings readings) {
    if (job.scope == Scope::Figure && handedOver == readings) {
        return std::nullopt;
    }
    handedOver = readings;
    return std::pair(generation, std::move(readings));
}

void ActivitySampler::Shared::post(std::uint64_t handedGeneration, Readings readings) {
    const std::lock_guard lock(posting);
    if (stopping) {
        return;
    }
    QMetaObject::invokeMethod(
        receiver,
        [sampler = owner, handedGeneration, readings = std::move(readings)]() mutable {
            sampler->deliver(handedGeneration, std::move(readings));
        },
        Qt::QueuedConnection);
}

ActivitySource::Readings ActivitySampler::Shared::readAll(const Job &job) {
    // The bus sources' signals are posted to this thread and wait here while
    // their conditions are skipped (disarmed); taking them at every reading
    // keeps that queue short.
    QCoreApplication::sendPostedEvents();
    QDeadlineTimer deadline(readingTimeFor(job.interval).count());
    std::vector<Turn> turns;
    for (const std::unique_ptr<ActivityCondition> &condition : conditions) {
        turns.push_back(turnOf(*condition, job.scope));
    }
    const auto prepareThose = [&](Turn turn) {
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            if (turns[i] == turn) {
                conditions[i]->prepare(job.options, deadline);
            }
        }
    };
    prepareThose(Turn::Now);
    Readings readings;
    readings.reserve(conditions.size());
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        ActivityCondition &condition = *conditions[i];
        ActivityCondition::Reading reading;
        switch (turns[i]) {
        case Turn::Now:
            reading = condition.read(job.options, deadline);
            break;
        case Turn::Skip:
            reading = skipped(condition, job.options);
            break;
        case Turn::Last:
        case Turn::Defer:
            reading = deferred(condition);
            break;
        }
        readings.push_back({condition.name(), reading});
    }
    // Not asked at all while another condition holds: the count restarts
    // anyway.
    const bool holds = std::any_of(readings.begin(), readings.end(),
                                   [](const NamedReading &named) { return named.reading.holds(); });
    if (holds || std::find(turns.begin(), turns.end(), Turn::Last) == turns.end()) {
        return readings;
    }
    deadline.setRemainingTime(readingTimeFor(job.interval).count());
    prepareThose(Turn::Last);
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        if (turns[i] == Turn::Last) {
            readings[i].reading = conditions[i]->read(job.options, deadline);
        }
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

// Asked later, it looks back from nothing before.
ActivityCondition::Reading ActivitySampler::Shared::deferred(ActivityCondition &condition) {
    condition.skip();
    return {ActivityCondition::State::Deferred, {}, {}, std::nullopt};
}

ActivitySampler::ActivitySampler(Conditions conditions, std::unique_ptr<StallAlarm> alarm)
    : m_shared(std::make_shared<Shared>()),
      m_alarm(alarm ? std::move(alarm) : std::make_unique<TimerFdStallAlarm>()),
      m_receiver(std::make_unique<QObject>()) {
    m_alarm->onRing([this] { rang(); });
    m_shared->conditions = std::move(conditions);
    m_shared->alarm = m_alarm.get();
    m_shared->receiver = m_receiver.get();
    m_shared->owner = this;
    try {
        std::thread([shared = m_shared] { shared->work(); }).detach();
    } catch (const std::system_error &error) {
        // A reading that never ends: the alarm says so at every tick.
        m_shared->finished = true;
        m_shared->reading = true;
        qCWarning(coreLog,
                  "Zelk: cannot start the thread that reads the activity (%s); "
                  "the machine never counts as idle",
                  error.what());
    }
}

// A worker that is between readings stops at once; one that is still
// reading gets a moment, then is left to the end of the process. It touches
// neither the alarm nor the receiver once it is told to stop.
ActivitySampler::~ActivitySampler() {
    {
        const std::lock_guard posting(m_shared->posting);
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
    }
    m_shared->wake.notify_all();
    std::unique_lock lock(m_shared->mutex);
    m_shared->wake.wait_for(lock, farewell, [this] { return m_shared->finished; });
}

void ActivitySampler::deliverTo(Delivery delivery) {
    m_delivery = std::move(delivery);
}

void ActivitySampler::takeFirstReading(const Options &options, Scope scope) {
    {
        const std::lock_guard lock(m_shared->mutex);
        const std::chrono::milliseconds interval =
            m_shared->plan ? m_shared->plan->interval : Plan().interval;
        m_shared->first = Shared::Job{options, scope, interval, true};
    }
    m_shared->wake.notify_all();
}

// The worker is told only when its sleep changes: a plan for the same
// interval is picked up at the next tick.
void ActivitySampler::follow(const Plan &plan) {
    bool restart = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        restart = !m_shared->plan || m_shared->plan->interval != plan.interval;
        m_shared->plan = plan;
        if (restart) {
            m_shared->startTicks();
            m_shared->watchStuckReading();
        }
    }
    if (restart) {
        m_shared->wake.notify_all();
    }
}

void ActivitySampler::setRunning(bool running) {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->running = running;
    if (!running) {
        ++m_shared->generation;
        m_shared->alarm->disarm();
        return;
    }
    m_shared->startTicks();
    m_shared->handedOver.reset();
    m_shared->watchStuckReading();
    m_shared->wake.notify_all();
}

void ActivitySampler::deliver(std::uint64_t generation, std::optional<Readings> readings) {
    {
        const std::lock_guard lock(m_shared->mutex);
        if (generation != m_shared->generation || !m_shared->running) {
            return;
        }
    }
    if (m_delivery) {
        m_delivery(std::move(readings));
    }
}

// The reading under way is late for this tick, and for each one while it
// hangs.
void ActivitySampler::rang() {
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(m_shared->mutex);
        if (!m_shared->reading || !m_shared->running || !m_shared->plan) {
            return;
        }
        m_shared->late = true;
        m_shared->handedOver.reset();
        generation = m_shared->generation;
    }
    deliver(generation, std::nullopt);
}

bool ActivitySampler::isReading() const {
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->reading;
}

std::optional<std::chrono::milliseconds> ActivitySampler::interval() const {
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->plan ? std::optional(m_shared->plan->interval) : std::nullopt;
}

bool ActivitySampler::isTicking() const {
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->plan && m_shared->running;
}

std::chrono::milliseconds ActivitySampler::readingTimeFor(std::chrono::milliseconds interval) {
    return std::min(readingTime, interval / 2);
}
