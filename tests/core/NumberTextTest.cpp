// SPDX-License-Identifier: GPL-3.0-or-later
// The reading and writing rules of zelk.ini and the plain form the windows show.
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <limits>

namespace {

// One text for readNumber and the value it must give, compared exactly, not within a tolerance.
struct ReadCase {
    const char *text;
    double expected;
};

class ReadingRule : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadingRule, TakesTheLeadingNumber) {
    // The streamed text names the failing case, since ReadCase has no PrintTo.
    EXPECT_EQ(NumberText::readNumber(QString::fromUtf8(GetParam().text)), GetParam().expected)
        << "text: \"" << GetParam().text << "\"";
}

// Text whose value is beyond a double's range reads as this, with its sign, never as infinity.
constexpr double largest = std::numeric_limits<double>::max();

// Blanks, tabs and line breaks anywhere are dropped ("\t-1\n20" gives -120). Reading stops at the
// first character that cannot continue the number (" 5 seconds" gives 5, "1.2.3" gives 1.2, "1,5"
// gives 1). &H and &O read hex and octal up to the first digit outside the base ("&O18" gives 1).
// A bare exponent mark is ignored. Text with no number, including inf, nan and full-width digits,
// gives 0, and so do values too small for a double.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadingRule,
    testing::Values(ReadCase{"1 0", 10}, ReadCase{" 5 seconds", 5}, ReadCase{"abc", 0},
                    ReadCase{"", 0}, ReadCase{"&H10", 16}, ReadCase{"&hff", 255},
                    ReadCase{"&O17", 15}, ReadCase{"&O18", 1}, ReadCase{"&H", 0},
                    ReadCase{"2.5", 2.5}, ReadCase{"1E3", 1000}, ReadCase{"1e3", 1000},
                    ReadCase{"1.5E-2", 0.015}, ReadCase{"1E", 1}, ReadCase{"1E+", 1},
                    ReadCase{".5", 0.5}, ReadCase{"-.5", -0.5}, ReadCase{"5.", 5},
                    ReadCase{"+7", 7}, ReadCase{"--7", 0}, ReadCase{"1.2.3", 1.2},
                    ReadCase{"1,5", 1}, ReadCase{"\t-1\n20", -120}, ReadCase{"-", 0},
                    ReadCase{".", 0}, ReadCase{"inf", 0}, ReadCase{"nan", 0}, ReadCase{"１２", 0},
                    ReadCase{"0e99999", 0}, ReadCase{"1e-400", 0},
                    // Beyond the range of a double: the largest finite one, with its sign.
                    ReadCase{"1e400", largest}, ReadCase{"-1e400", -largest},
                    ReadCase{"1E99999999999999999999", largest}));

// Runs of 400 nines, or 300 hex F digits, also clamp to the largest finite value.
TEST(ReadingRule, NeverYieldsInfinityForLongDigitRuns) {
    EXPECT_EQ(NumberText::readNumber(QString(400, u'9')), largest);
    EXPECT_EQ(NumberText::readNumber(QStringLiteral("&H") + QString(300, u'F')), largest);
}

struct WriteCase {
    double value;
    const char *text;
};

class WritingRule : public testing::TestWithParam<WriteCase> {};

// Zero and positive values get a leading blank, negatives a minus, and the zero before the point
// is dropped ("-.5"). Up to 15 significant digits are kept. 1e15 already takes E form while
// 123456789012345 does not. The exponent has a sign and at least two digits. Negative zero and NaN
// write " 0", and infinity writes the largest double at 15 digits.
TEST_P(WritingRule, WritesBlankOrMinusThenTheDigits) {
    EXPECT_EQ(NumberText::writeNumber(GetParam().value), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Values, WritingRule,
    testing::Values(WriteCase{0.5, " .5"}, WriteCase{-120, "-120"}, WriteCase{2.5, " 2.5"},
                    WriteCase{3, " 3"}, WriteCase{2835, " 2835"}, WriteCase{0, " 0"},
                    WriteCase{-0.0, " 0"}, WriteCase{-0.5, "-.5"}, WriteCase{0.0001, " .0001"},
                    WriteCase{1e20, " 1E+20"}, WriteCase{1e-5, " 1E-05"},
                    WriteCase{1.5e-7, " 1.5E-07"}, WriteCase{1e15, " 1E+15"},
                    WriteCase{123456789012345, " 123456789012345"},
                    WriteCase{1.0 / 3, " .333333333333333"}, WriteCase{1e100, " 1E+100"},
                    WriteCase{-2.5e-300, "-2.5E-300"},
                    WriteCase{std::numeric_limits<double>::infinity(), " 1.79769313486232E+308"},
                    WriteCase{std::nan(""), " 0"}));

// The same layout at seven digits: 1234.5678f rounds to 1234.568, and the eight-digit 12345678
// turns to E form.
TEST(WritingRule, SingleValuesKeepSevenDigits) {
    EXPECT_EQ(NumberText::writeSingle(2835.0f), QStringLiteral(" 2835"));
    EXPECT_EQ(NumberText::writeSingle(-120.0f), QStringLiteral("-120"));
    EXPECT_EQ(NumberText::writeSingle(0.1f), QStringLiteral(" .1"));
    EXPECT_EQ(NumberText::writeSingle(1234.5678f), QStringLiteral(" 1234.568"));
    EXPECT_EQ(NumberText::writeSingle(12345678.0f), QStringLiteral(" 1.234568E+07"));
}

// Every value here has at most 15 significant digits.
TEST(WritingRule, WrittenNumbersReadBackUnchanged) {
    // Includes a subnormal and values near both ends of the range; 15 written digits carry enough
    // to restore each exactly.
    const double values[] = {
        0.1,      2.5,       -0.5,   0.333333333333333,   123456789012345, 1e-300,
        6.02e23,  -1e-5,     0.0001, 1.23456789012345e-7, 1e308,           98765.4321,
        4.5e-310, -7.25e100, 65535};
    for (double value : values) {
        // The streamed text shows what was written when a value fails to come back.
        EXPECT_EQ(NumberText::readNumber(NumberText::writeNumber(value)), value)
            << NumberText::writeNumber(value).toStdString();
    }
}

struct PlainCase {
    double value;
    const char *text;
};

class PlainNumber : public testing::TestWithParam<PlainCase> {};

// Unlike writeNumber, it keeps the zero in "0.5" and adds no blank, yet still writes 1e20 in E
// form.
TEST_P(PlainNumber, HasNoBlankAndNoTrailingZeros) {
    EXPECT_EQ(NumberText::plainNumber(GetParam().value), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Values, PlainNumber,
                         testing::Values(PlainCase{10, "10"}, PlainCase{2.5, "2.5"},
                                         PlainCase{-1, "-1"}, PlainCase{-0.5, "-0.5"},
                                         PlainCase{0, "0"}, PlainCase{0.5, "0.5"},
                                         PlainCase{65535, "65535"}, PlainCase{1e20, "1E+20"}));

} // namespace
