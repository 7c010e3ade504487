// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/TrafficCondition.h"

// Traffic to and from the disks above the setting DiskKBps: a copy to a USB
// disk, a backup, a compilation.
class DiskCondition : public TrafficCondition {
public:
    explicit DiskCondition(std::unique_ptr<platform::TrafficSource> source);
    QString name() const override;
};
