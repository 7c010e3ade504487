#include "core/ActivitySampler.h"

#include "core/CoreLog.h"
#include "core/Options.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

// What the worker and the caller share. The worker holds it too, so that a
// worker left behind still has its conditions.
struct ActivitySampler::Shared {
    struct Job {
        Options options;
        QDeadlineTimer deadline;
        std::uint64_t generation = 0;
    };

    std::mutex mutex;
    std::condition_variable wake;
    Conditions conditions; // the worker's alone once it runs
    std::optional<Job> job;
    bool stopping = false;
    bool finished = false;
    // Where results go; null once the sampler has gone.
    ActivitySampler *sampler = nullptr;
    QObject *receiver = nullptr;

    void work();
    Readings readAll(const Job &job);
};

void ActivitySampler::Shared::work() {
    std::unique_lock lock(mutex);
    while (true) {
        wake.wait(lock, [this] { return job || stopping; });
        if (stopping) {
            break;
        }
        const Job current = std::move(*job);
        job.reset();
        lock.unlock();
        Readings readings = readAll(current);
        lock.lock();
        if (sampler) {
            ActivitySampler *to = sampler;
            QMetaObject::invokeMethod(
                receiver,
                [to, generation = current.generation, readings = std::move(readings)] {
                    to->arrived(generation, readings);
                },
                Qt::QueuedConnection);
        }
    }
    finished = true;
    wake.notify_all();
}

ActivitySource::Readings ActivitySampler::Shared::readAll(const Job &current) {
    for (const std::unique_ptr<ActivityCondition> &condition : conditions) {
        condition->prepare(current.options, current.deadline);
    }
    Readings readings;
    readings.reserve(conditions.size());
    for (const std::unique_ptr<ActivityCondition> &condition : conditions) {
        readings.push_back({condition->name(), condition->read(current.options, current.deadline)});
    }
    return readings;
}

ActivitySampler::ActivitySampler(Conditions conditions) : m_shared(std::make_shared<Shared>()) {
    m_shared->conditions = std::move(conditions);
    m_shared->sampler = this;
    m_shared->receiver = &m_receiver;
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
    m_shared->sampler = nullptr;
    m_shared->wake.notify_all();
    m_shared->wake.wait_for(lock, farewell, [this] { return m_shared->finished; });
}

void ActivitySampler::startReading(const Options &options, const QDeadlineTimer &deadline,
                                   Handler done) {
    m_done = std::move(done);
    m_reading = true;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->job = Shared::Job{options, deadline, ++m_generation};
    }
    m_shared->wake.notify_all();
}

void ActivitySampler::dropReading() {
    m_done = nullptr;
}

// Taken out first: the handler may start the next reading, and may open the
// countdown's own event loop before it returns.
void ActivitySampler::arrived(std::uint64_t generation, const Readings &readings) {
    if (generation != m_generation) {
        return;
    }
    m_reading = false;
    if (Handler done = std::exchange(m_done, nullptr)) {
        done(readings);
    }
}
