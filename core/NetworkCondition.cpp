// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/NetworkCondition.h"

using platform::TrafficSource;

// Also the key under which Options::activity keeps the network threshold in KB a second.
NetworkCondition::NetworkCondition(std::unique_ptr<TrafficSource> source)
    : TrafficCondition(std::move(source)) {
}

QString NetworkCondition::name() const {
    return QStringLiteral("network");
}
