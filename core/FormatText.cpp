// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FormatText.h"

namespace FormatText {

QString fill(const QString &format, const QStringList &values) {
    QString text;
    text.reserve(format.size());
    for (qsizetype at = 0; at < format.size(); ++at) {
        const QChar c = format.at(at);
        if (c == QLatin1Char('%') && at + 1 < format.size()) {
            // Only one digit after % is read, so "%12" fills place 1 and keeps the "2"; a % at the
            // end, or one before a non-digit, 0 or a place with no value, is copied.
            const int place = format.at(at + 1).digitValue();
            if (place >= 1 && place <= values.size()) {
                text += values.at(place - 1);
                ++at;
                continue;
            }
        }
        text += c;
    }
    return text;
}

} // namespace FormatText
