// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/kernel/DeviceSetLog.h"
#include "platform/kernel/ProcFile.h"
#include "platform/kernel/ProcessorLoadSource.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// Processor statistics from Linux's /proc/stat: each call reads the counters
// of every processor (the "cpuN" lines) and compares them with the previous
// call's.
//
// Busy time is user, nice, system, I/O wait, irq and softirq: a processor
// whose program waits for a disk is not idle. Guest time is already part of
// user and nice, and steal time is another machine's work, so neither is
// added. A reading fails, rather than guessing, when the file cannot be read
// or parsed (a read cut short within a line included), when a processor's
// counters did not advance or went backwards, or when the processors are
// not those of the previous reading: a busy processor whose line is missing
// from every other reading must not pass for idle, and the log says which
// came or went. A reading that can be parsed becomes the next call's point
// of comparison even when the comparison failed; one that cannot be parsed
// leaves the previous one in place.
class ProcStatLoad : public ProcessorLoadSource {
public:
    explicit ProcStatLoad(const QString &statPath = QStringLiteral("/proc/stat"));

    std::optional<ProcessorLoad> readSincePrevious() override;

    // One processor's counters in clock ticks: user, nice, system, idle,
    // iowait, irq, softirq (the fields older kernels lack read as 0).
    struct CpuCounters {
        std::uint32_t cpu = 0;
        std::array<std::uint64_t, 7> fields{};
    };
    using Reading = std::vector<CpuCounters>;

    // The processor lines at the top of a /proc/stat text; false when they
    // are not in the kernel's format.
    static bool parse(std::string_view text, Reading &reading);

private:
    bool readCounters(Reading &reading);

    ProcFile m_file;
    DeviceSetLog m_log;
    // Kept between calls so that a reading allocates nothing once the first
    // one has sized them.
    Reading m_previous;
    Reading m_now;
    bool m_havePrevious = false;
};

} // namespace platform
