// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SetupRules.h"

#include "core/ActivityConditionRow.h"
#include "core/ExitWay.h"

SetupRules::Range SetupRules::rangeOf(NumberField field) {
    switch (field) {
    case NumberField::IntervalSec:
        // Every enumerator returns here, so the fallback below is reached only by a value outside
        // the enum.
        return {1, 60};
    case NumberField::StartExitRate:
        return {0, 100};
    case NumberField::StartExitSec:
    case NumberField::CountDownSec:
        return {1, 65535};
    }
    return {0, 0};
}

SetupRules::Range SetupRules::rangeOf(const ActivityConditionRow &row) {
    // Each condition row carries its own bounds.
    return {row.from, row.to};
}

bool SetupRules::reachesNumberBox(int keyAscii) {
    // ASCII codes only: 56 ('8') and 8 pass, 45 ('-') does not.
    return (keyAscii >= '0' && keyAscii <= '9') || keyAscii == keyAsciiBackspace;
}

QString SetupRules::rangeMessage(const QString &text, Range range) {
    // Every %1, then every %2, is replaced; a bound's digits never contain %2, so the order does
    // no harm.
    return QString(text)
        .replace(QLatin1String("%1"), QString::number(range.fromVal))
        .replace(QLatin1String("%2"), QString::number(range.toVal));
}

std::optional<int> SetupRules::exitOptionFor(double howToExit) {
    // The test mode has no mode, and an empty optional equals no button; otherwise the button's
    // index, Suspend giving 2.
    const std::optional<ExitMode> mode = ExitWay::fromHowToExit(howToExit).mode();
    for (int option = 0; option < exitOptionCount; ++option) {
        if (mode == exitOptions[option]) {
            return option;
        }
    }
    return std::nullopt;
}
