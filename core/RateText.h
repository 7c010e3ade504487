// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A rate of bytes a second as people read it, with "K", "M" and "G" for
// thousands, millions and milliards of bytes: "850 KB/s", "2.1 MB/s",
// "35 MB/s", "1.2 GB/s". Two significant digits below ten units, whole units
// above.
namespace RateText {

QString perSecond(double bytesPerSecond);

} // namespace RateText
