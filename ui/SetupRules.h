// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ExitMode.h"

#include <QString>

#include <optional>

struct ActivityConditionRow;

// The rules of the setup dialog, without the dialog: the range each number
// box holds, which typed characters reach a box, the message that names a
// range, and which option button stands for which way to end.
class SetupRules {
public:
    // The number boxes of the settings of [Option], in the order of the
    // dialog; those of the activity conditions follow their rows.
    enum class NumberField {
        IntervalSec,
        StartExitRate,
        StartExitSec,
        CountDownSec,
    };

    struct Range {
        int fromVal;
        int toVal;

        // NaN lies in no range.
        bool contains(double val) const { return val >= fromVal && val <= toVal; }
    };

    static Range rangeOf(NumberField field);
    static Range rangeOf(const ActivityConditionRow &row);

    // Whether a character code typed into a number box reaches it: a digit
    // or backspace does; anything else, a text of several characters (-1)
    // included, does not.
    static bool reachesNumberBox(int keyAscii);

    // The range message from its text, %1 and %2 standing for the bounds.
    static QString rangeMessage(const QString &text, Range range);

    static constexpr int keyAsciiBackspace = 8;

    // The option buttons for how to end, in their order.
    static constexpr ExitMode exitOptions[] = {ExitMode::ShutDown, ExitMode::Restart,
                                               ExitMode::Suspend, ExitMode::Hibernate};
    static constexpr int exitOptionCount = 4;

    // The option button that shows a HowToExit value: none for the test mode
    // or a value that no button offers.
    static std::optional<int> exitOptionFor(double howToExit);
};
