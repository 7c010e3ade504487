// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/TrafficSum.h"

#include <algorithm>

namespace platform {

TrafficSum::TrafficSum(std::vector<std::unique_ptr<TrafficSource>> sources)
    : m_sources(std::move(sources)) {
}

// The sources are read a moment apart; the longest of their times stands for
// all, which gives the lower rate.
std::optional<Traffic> TrafficSum::readSincePrevious() {
    Traffic sum;
    bool known = true;
    for (const std::unique_ptr<TrafficSource> &source : m_sources) {
        const std::optional<Traffic> traffic = source->readSincePrevious();
        known = known && traffic && !__builtin_add_overflow(sum.bytes, traffic->bytes, &sum.bytes);
        if (traffic) {
            sum.elapsed = std::max(sum.elapsed, traffic->elapsed);
        }
    }
    return known && !m_sources.empty() ? std::optional<Traffic>(sum) : std::nullopt;
}

} // namespace platform
