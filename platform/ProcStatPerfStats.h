#pragma once

#include "platform/PerfStatsSource.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Processor statistics from Linux's /proc/stat. The start read remembers the
// counters of every processor (the "cpuN" lines); the data read gives the busy
// share of the busiest processor since then, in whole percent; the stop read
// forgets the remembered counters.
//
// Busy time is user, nice, system, I/O wait, irq and softirq: a processor
// whose program waits for a disk is not idle. Guest time is already part of
// user and nice, and steal time is another machine's work, so neither is
// added. A data read fails, rather than guessing, when the file cannot be
// read or parsed, when a processor's counters did not advance or went
// backwards, or when no processor is in both readings; a processor that
// came or went between the two is left out.
class ProcStatPerfStats : public PerfStatsSource {
public:
    explicit ProcStatPerfStats(const QString &statPath = QStringLiteral("/proc/stat"));
    ~ProcStatPerfStats() override;
    ProcStatPerfStats(const ProcStatPerfStats &) = delete;
    ProcStatPerfStats &operator=(const ProcStatPerfStats &) = delete;

    bool readCpuUsage(StatPoint point, std::int32_t &value) override;

    // One processor's counters in clock ticks: user, nice, system, idle,
    // iowait, irq, softirq (the fields older kernels lack read as 0).
    struct CpuCounters {
        std::uint32_t cpu = 0;
        std::array<std::uint64_t, 7> fields{};
    };
    using Reading = std::vector<CpuCounters>;

private:
    bool startCollection(std::int32_t &value);
    bool readUsageSinceStart(std::int32_t &value);
    bool stopCollection(std::int32_t &value);
    bool readCounters(Reading &reading);
    std::optional<std::string_view> readCpuLines();
    bool openStatFile();
    void closeStatFile();

    QByteArray m_encodedPath;
    int m_statFd = -1;
    // Kept between reads so that a sample allocates nothing once the first
    // one has sized them.
    std::string m_text;
    Reading m_start;
    Reading m_now;
    bool m_collecting = false;
};
