// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SetupRules.h"
#include "core/ActivityConditionRows.h"

#include "QtGTestPrinters.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Field = SetupRules::NumberField;

// One number box to check: a label that also names the test instance, the range the rules give it,
// and the two inclusive bounds that range must have.
struct RangeCase {
    const char *name;
    SetupRules::Range range;
    int fromVal;
    int toVal;
};

// The range of the number box of an activity condition, by its setting.
SetupRules::Range rowRange(QStringView key) {
    // Takes the first row of ActivityConditionRows::all() whose setting key matches. On no match
    // it records a failure and returns {0, 0}, so the range test then fails on its bounds instead
    // of crashing.
    for (const ActivityConditionRow &row : ActivityConditionRows::all()) {
        if (row.key == key)
            return SetupRules::rangeOf(row);
    }
    ADD_FAILURE() << "no row for " << key.toString().toStdString();
    return {0, 0};
}

class SetupRanges : public testing::TestWithParam<RangeCase> {};

// Both bounds are inside the range, and so is a value half a step above the lower one. Half a step
// beyond either bound is outside, as are NaN and infinity. For IntervalSec, 1, 60 and 1.5 are in;
// 0.5 and 60.5 are out.
TEST_P(SetupRanges, HoldTheBoundsAndNothingBeyond) {
    const RangeCase &c = GetParam();
    const SetupRules::Range range = c.range;
    EXPECT_EQ(range.fromVal, c.fromVal);
    EXPECT_EQ(range.toVal, c.toVal);
    EXPECT_TRUE(range.contains(c.fromVal));
    EXPECT_TRUE(range.contains(c.toVal));
    EXPECT_TRUE(range.contains(c.fromVal + 0.5));
    EXPECT_FALSE(range.contains(c.fromVal - 0.5));
    EXPECT_FALSE(range.contains(c.toVal + 0.5));
    EXPECT_FALSE(range.contains(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(range.contains(std::numeric_limits<double>::infinity()));
}

// The last argument names each instance by its name field, so a failure reads as
// EveryNumberBox/SetupRanges.HoldTheBoundsAndNothingBeyond/IntervalSec; gtest only accepts such
// names when they are letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryNumberBox, SetupRanges,
    testing::Values(RangeCase{"IntervalSec", SetupRules::rangeOf(Field::IntervalSec), 1, 60},
                    RangeCase{"StartExitRate", SetupRules::rangeOf(Field::StartExitRate), 0, 100},
                    RangeCase{"StartExitSec", SetupRules::rangeOf(Field::StartExitSec), 1, 65535},
                    RangeCase{"CountDownSec", SetupRules::rangeOf(Field::CountDownSec), 1, 65535},
                    RangeCase{"NetworkKBps", rowRange(u"NetworkKBps"), 0, 1000000},
                    RangeCase{"DiskKBps", rowRange(u"DiskKBps"), 0, 1000000}),
    [](const testing::TestParamInfo<RangeCase> &info) { return std::string(info.param.name); });

// A key code as handed to reachesNumberBox, and whether it must get through.
struct KeyCase {
    int keyAscii;
    bool reaches;
};

class SetupKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(SetupKeys, OnlyDigitsAndBackspaceReachANumberBox) {
    EXPECT_EQ(SetupRules::reachesNumberBox(GetParam().keyAscii), GetParam().reaches)
        << GetParam().keyAscii;
}

// Digits and backspace (8) pass. Every neighbour of the digit run is refused: '/' sits just below
// '0' and ':' just above '9'. Signs, the decimal point, space, a letter, 0 and DEL are refused
// too.
INSTANTIATE_TEST_SUITE_P(Characters, SetupKeys,
                         testing::Values(KeyCase{'0', true}, KeyCase{'5', true}, KeyCase{'9', true},
                                         KeyCase{8, true}, KeyCase{'/', false}, KeyCase{':', false},
                                         KeyCase{'-', false}, KeyCase{'.', false},
                                         KeyCase{' ', false}, KeyCase{'a', false},
                                         KeyCase{0, false}, KeyCase{127, false},
                                         KeyCase{0xFF10, false}, // a full-width zero
                                         KeyCase{-1, false}));   // several characters

// Each case gives the bounds 1 and 60. %1 becomes the lower bound and %2 the upper wherever they
// stand, in either order; a text without placeholders comes back unchanged.
TEST(SetupRangeMessage, NamesBothBoundsWhereverTheTextPutsThem) {
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {u"%1から%2の値を指定してください"_s, u"1から60の値を指定してください"_s},
        {u"Enter a value from %1 to %2"_s, u"Enter a value from 1 to 60"_s},
        {u"up to %2, at least %1"_s, u"up to 60, at least 1"_s},
        {u"no bounds"_s, u"no bounds"_s},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SetupRules::rangeMessage(c.text, {1, 60}), c.expected);
    }
}

// Each way to end has its button, in the dialog's order; the test mode and
// any value a hand-edited zelk.ini may hold check none.
TEST(SetupExitOptions, EachModeHasItsButtonAndNothingElseHasOne) {
    // howToExit is a double, so fractions, negatives, NaN and infinity can be tried. Modes 1, 2, 4
    // and 5 map to buttons 0 to 3 in that order; every other value maps to no button.
    const struct {
        double howToExit;
        std::optional<int> option;
    } cases[] = {
        {1, 0},
        {2, 1},
        {4, 2},
        {5, 3},
        {3, std::nullopt},
        {0, std::nullopt},
        {6, std::nullopt},
        {1.5, std::nullopt},
        {-1, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SetupRules::exitOptionFor(c.howToExit), c.option) << c.howToExit;
    }
    // Round trip: the mode value of each listed option maps back to its own index, so exitOptions
    // and exitOptionFor keep the same order.
    for (int option = 0; option < SetupRules::exitOptionCount; ++option) {
        EXPECT_EQ(SetupRules::exitOptionFor(exitModeValue(SetupRules::exitOptions[option])),
                  option);
    }
}

} // namespace
