// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/TrafficCondition.h"

// Traffic on the network, received and sent, above the setting NetworkKBps: a
// download, a copy to or from another machine, a stream.
class NetworkCondition : public TrafficCondition {
public:
    explicit NetworkCondition(std::unique_ptr<platform::TrafficSource> source);
    QString name() const override;
};
