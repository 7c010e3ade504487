// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The values the thresholds of [Activity] may take: the setup dialog's
// number boxes hold them, and a hand-edited zelk.ini value outside them is
// not used.
namespace ActivityLimits {

// 0 turns the condition off. A thousand megabytes a second is more than any
// network or disk a desktop has, and a whole number of six digits.
constexpr int minKBps = 0;
constexpr int maxKBps = 1000000;

} // namespace ActivityLimits
