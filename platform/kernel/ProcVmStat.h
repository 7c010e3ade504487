// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/kernel/DeviceCounters.h"
#include "platform/kernel/ProcFile.h"
#include "platform/kernel/TrafficSource.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The bytes programs write into files, from Linux's /proc/vmstat: the pages
// made dirty ("nr_dirtied") times the size of a page. A program writing a
// file fills the page cache at once, while the disks see the data only when
// it is written back, up to half a minute later; this sees it from its first
// second. A file without that line, with it in another form, or that ends in
// the middle of a line (a read cut short) gives no reading.
class ProcVmStat : public TrafficSource {
public:
    explicit ProcVmStat(const QString &path = QStringLiteral("/proc/vmstat"),
                        std::uint64_t pageBytes = systemPageBytes());

    std::optional<Traffic> readSincePrevious() override;

    // The pages dirtied since the start, as the text tells; nothing when it is
    // not in the kernel's format.
    static std::optional<std::uint64_t> dirtiedPages(std::string_view text);
    static std::uint64_t systemPageBytes();

private:
    ProcFile m_file;
    std::uint64_t m_pageBytes;
    DeviceCounters m_counters;
};

} // namespace platform
