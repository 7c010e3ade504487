// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DiskCondition.h"

using platform::TrafficSource;

// The traffic source is moved into TrafficCondition; this class adds only its name.
DiskCondition::DiskCondition(std::unique_ptr<TrafficSource> source)
    : TrafficCondition(std::move(source)) {
}

QString DiskCondition::name() const {
    return QStringLiteral("disk");
}
