// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityCondition.h"
#include "platform/kernel/TrafficSource.h"

#include <memory>

// Bytes moving (over the network, to and from the disks) faster than a
// threshold in KB (1000 bytes) a second, measured over the whole time since
// the previous tick: the value of its row in Options::activity, where 0 or
// less turns it off. It says what moves in its row's words (the holds word:
// "ネットワーク"); name() says it for the log ("network").
class TrafficCondition : public ActivityCondition {
public:
    Reading read(const Options &options, const QDeadlineTimer &deadline) override;
    void skip() override { m_readBefore = false; }

protected:
    explicit TrafficCondition(std::unique_ptr<platform::TrafficSource> source);

private:
    std::unique_ptr<platform::TrafficSource> m_source;
    // Whether the source was read at the previous tick, so that its previous
    // reading stands for that tick.
    bool m_readBefore = false;
};
