// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RateText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace RateText {

QString perSecond(double bytesPerSecond) {
    struct Unit {
        double bytes;
        const char *name;
    };
    static constexpr std::array<Unit, 3> units = {{{1e9, "GB/s"}, {1e6, "MB/s"}, {1e3, "KB/s"}}};
    // NaN, infinity and negative rates all read as 0 and show as "0 KB/s".
    const double rate = std::isfinite(bytesPerSecond) ? std::max(bytesPerSecond, 0.0) : 0.0;
    for (const Unit &unit : units) {
        const double amount = rate / unit.bytes;
        // Below one MB the KB unit takes any amount, always whole: 850 bytes a second shows "1
        // KB/s", while 2,100,000 shows "2.1 MB/s".
        if (amount >= 1 || unit.bytes == 1e3) {
            // 9.96 would show as "10.0": past ten, whole units.
            const bool oneDecimal = amount < 9.95 && unit.bytes > 1e3;
            return QStringLiteral("%1 %2")
                .arg(amount, 0, 'f', oneDecimal ? 1 : 0)
                .arg(QLatin1String(unit.name));
        }
    }
    // Not reached: the KB unit always returns.
    return QString();
}

} // namespace RateText
