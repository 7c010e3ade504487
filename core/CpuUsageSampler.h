#pragma once

#include "core/UsageSource.h"
#include "platform/PerfStatsSource.h"

#include <QTimer>

// One processor-usage sample per call: starts the statistic, waits half a
// second on a timer (the caller's event loop runs on meanwhile), reads it and
// stops it. The half second is the measuring window, which is why the monitor
// timer runs that much shorter than the interval it stands for.
class CpuUsageSampler : public UsageSource {
public:
    static constexpr int measuringWindowMs = 500;

    explicit CpuUsageSampler(PerfStatsSource &stats);

    void getCPUusage(SampleHandler done) override;
    void cancelSample() override;

    bool isMeasuring() const { return m_window.isActive(); }

private:
    void endWindow();

    PerfStatsSource &m_stats;
    QTimer m_window;
    SampleHandler m_done;
};
