// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/kernel/DeviceCounters.h"
#include "platform/kernel/ProcFile.h"
#include "platform/kernel/TrafficSource.h"

#include <QString>

namespace platform {

// Network traffic from Linux's /proc/net/dev: the bytes received plus the
// bytes sent by every interface but the loopback, whose traffic never leaves
// the machine. A file that is not in the kernel's format (its two heading
// lines, then one line per interface, "name: " and sixteen counters), or
// that ends in the middle of a line (a read cut short), gives no reading.
class ProcNetDev : public TrafficSource {
public:
    explicit ProcNetDev(const QString &path = QStringLiteral("/proc/net/dev"));

    std::optional<Traffic> readSincePrevious() override;

    // The counters of the interfaces the file lists, loopback left out;
    // false when the text is not in the kernel's format.
    static bool parse(std::string_view text, DeviceCounters::Reading &reading);

private:
    ProcFile m_file;
    DeviceCounters m_counters;
};

} // namespace platform
