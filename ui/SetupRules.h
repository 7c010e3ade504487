// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The rules of the setup dialog's number boxes, without the dialog: the range
// each box holds, which typed characters reach a box, and the message that
// names a range.
class SetupRules {
public:
    // The number boxes, in the order of the dialog.
    enum class NumberField {
        IntervalSec,
        StartExitRate,
        StartExitSec,
        CountDownSec,
        NetworkKBps,
        DiskKBps,
    };
    static constexpr int numberFieldCount = 6;

    struct Range {
        int fromVal;
        int toVal;

        // NaN lies in no range.
        bool contains(double val) const { return val >= fromVal && val <= toVal; }
    };

    static Range rangeOf(NumberField field);

    // Whether a character code typed into a number box reaches it: a digit
    // or backspace does; anything else, a text of several characters (-1)
    // included, does not.
    static bool reachesNumberBox(int keyAscii);

    // The range message from its text, %1 and %2 standing for the bounds.
    static QString rangeMessage(const QString &text, Range range);

    static constexpr int keyAsciiBackspace = 8;
};
