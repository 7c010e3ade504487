#include "core/CpuUsageSampler.h"

#include <utility>

CpuUsageSampler::CpuUsageSampler(PerfStatsSource &stats) : m_stats(stats) {
    m_window.setSingleShot(true);
    // A coarse timer may end the window up to 5 % early or late.
    m_window.setTimerType(Qt::PreciseTimer);
    m_window.setInterval(measuringWindowMs);
    QObject::connect(&m_window, &QTimer::timeout, [this] { endWindow(); });
}

// The start read's result is not looked at: whether there is a sample is the
// data read's to say, and a source that could not start has no usage to give
// then (ProcStatPerfStats fails its data read). The window lasts its half
// second either way.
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
