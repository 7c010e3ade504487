#include "core/CpuUsageSampler.h"

#include <utility>

CpuUsageSampler::CpuUsageSampler(PerfStatsSource &stats) : m_stats(stats) {
    m_window.setSingleShot(true);
    // A coarse timer may end the window up to 5 % early or late.
    m_window.setTimerType(Qt::PreciseTimer);
    m_window.setInterval(measuringWindowMs);
    QObject::connect(&m_window, &QTimer::timeout, [this] { endWindow(); });
}

// A start read that fails is not reported here: the data read after it fails
// too, so the window still lasts its half second and ends with no sample.
void CpuUsageSampler::getCPUusage(SampleHandler done) {
    m_done = std::move(done);
    std::int32_t ignored = 0;
    m_stats.readCpuUsage(PerfStatsSource::StatPoint::Start, ignored);
    m_window.start();
}

void CpuUsageSampler::cancelSample() {
    m_window.stop();
    m_done = nullptr;
    std::int32_t ignored = 0;
    m_stats.readCpuUsage(PerfStatsSource::StatPoint::Stop, ignored);
}

// Only a data read that succeeds with a percent gives a sample; whatever the
// start read gave is never taken for one.
void CpuUsageSampler::endWindow() {
    std::int32_t value = -1;
    Sample sample;
    if (m_stats.readCpuUsage(PerfStatsSource::StatPoint::Data, value) && value >= 0 &&
        value <= 100) {
        sample = value;
    }
    std::int32_t ignored = 0;
    m_stats.readCpuUsage(PerfStatsSource::StatPoint::Stop, ignored);
    // Taken out first: the handler may start the next sample.
    SampleHandler done = std::exchange(m_done, nullptr);
    if (done) {
        done(sample);
    }
}
