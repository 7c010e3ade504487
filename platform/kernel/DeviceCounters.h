// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/kernel/DeviceSetLog.h"
#include "platform/kernel/TrafficSource.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The byte counters of a set of devices (network interfaces, disks) at one
// moment, and what moved between two such moments. Devices are paired up by
// name. A reading whose devices are not those of the one before (one
// appeared or went away) leaves the traffic unknown: what moved on a device
// seen in only one of the two cannot be told, and a device that comes and
// goes at every reading must not hide what moves on it. The log says which
// came or went. A counter that went backwards (it wrapped, or the device was
// replaced under the same name) leaves the traffic unknown as well.
class DeviceCounters {
public:
    // what, noun: the reading's name in the log and the word for a device
    // (DeviceSetLog).
    DeviceCounters(std::string what, std::string noun);

    struct Device {
        std::string name;
        std::uint64_t bytes = 0;
    };
    using Reading = std::vector<Device>;

    // Where the reader puts this moment's counters; cleared before it is
    // handed out. Kept between calls, so that a reading allocates nothing
    // once the first one has sized it.
    Reading &next();
    // Takes what was put into next() as the reading of now and returns the
    // traffic since the previous one (nothing for the first, when the
    // devices changed, or when a counter went backwards). Either way it
    // becomes the previous reading.
    std::optional<Traffic> compare(std::chrono::steady_clock::time_point now);

    // Bytes moved between two readings of the same devices, or nothing when
    // a device is in only one of them or a counter went back.
    static std::optional<std::uint64_t> bytesBetween(const Reading &before, const Reading &after);

private:
    void logChange();

    DeviceSetLog m_log;
    Reading m_previous;
    Reading m_now;
    std::chrono::steady_clock::time_point m_previousTime;
    bool m_havePrevious = false;
};

} // namespace platform
