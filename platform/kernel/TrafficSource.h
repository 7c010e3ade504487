// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace platform {

// Bytes that moved between two readings, and the time between them.
struct Traffic {
    std::uint64_t bytes = 0;
    std::chrono::nanoseconds elapsed{0};
};

// A count of bytes moved (over the network, to and from disks), read once per
// call and compared with the previous call's reading.
class TrafficSource {
public:
    virtual ~TrafficSource() = default;

    // The traffic since the previous call. Nothing on the first call and
    // whenever no trustworthy reading could be taken.
    virtual std::optional<Traffic> readSincePrevious() = 0;
};

} // namespace platform
