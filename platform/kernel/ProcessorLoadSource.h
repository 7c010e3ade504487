// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace platform {

// How busy the processors were between two readings.
struct ProcessorLoad {
    // The busy share of the busiest processor, in whole percent.
    int busiestPercent = 0;
    // The work of the whole machine in processors' worth: the busy shares of
    // all processors added up (16 processors each 14 % busy give 2.24).
    double processorsWorth = 0;
};

// The operating system's processor statistics, read once per call and
// compared with the previous call's reading.
class ProcessorLoadSource {
public:
    virtual ~ProcessorLoadSource() = default;

    // The load since the previous call. Nothing on the first call (there is
    // nothing to compare with yet) and whenever no trustworthy reading could
    // be taken.
    virtual std::optional<ProcessorLoad> readSincePrevious() = 0;
};

} // namespace platform
