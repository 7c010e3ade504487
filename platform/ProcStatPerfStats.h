#pragma once

#include "platform/PerfStatsSource.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Processor statistics from Linux's /proc/stat. The start read remembers the
// aggregate "cpu" line; the data read gives the share of non-idle time across
// all processors since then, in whole percent; the stop read forgets the
// remembered line. A file that cannot be read or parsed makes the read fail.
class ProcStatPerfStats : public PerfStatsSource {
public:
    explicit ProcStatPerfStats(const QString &statPath = QStringLiteral("/proc/stat"));
    ~ProcStatPerfStats() override;
    ProcStatPerfStats(const ProcStatPerfStats &) = delete;
    ProcStatPerfStats &operator=(const ProcStatPerfStats &) = delete;

    bool readCpuUsage(StatPoint point, std::int32_t &value) override;
    void waitMilliseconds(int milliseconds) override;

    // Processor time in clock ticks, summed over all processors.
    struct CpuTimes {
        std::uint64_t total = 0;
        std::uint64_t idle = 0; // idle and waiting for I/O
    };

private:
    bool startCollection(std::int32_t &value);
    bool readUsageSinceStart(std::int32_t &value);
    bool stopCollection(std::int32_t &value);
    std::optional<CpuTimes> readCpuTimes();
    bool openStatFile();
    void closeStatFile();

    QByteArray m_encodedPath;
    int m_statFd = -1;
    std::optional<CpuTimes> m_snapshot;
};
