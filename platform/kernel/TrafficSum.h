// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/kernel/TrafficSource.h"

#include <memory>
#include <vector>

namespace platform {

// Several counts of bytes as one: what the disks transfer and what programs
// write into the page cache, for instance. Every source is read at each call,
// so that each keeps its own previous reading in step; the traffic is known
// only when every source's is.
class TrafficSum : public TrafficSource {
public:
    explicit TrafficSum(std::vector<std::unique_ptr<TrafficSource>> sources);

    std::optional<Traffic> readSincePrevious() override;

private:
    std::vector<std::unique_ptr<TrafficSource>> m_sources;
};

} // namespace platform
