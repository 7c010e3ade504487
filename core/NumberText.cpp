// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/NumberText.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

constexpr int doubleDigits = 15;
constexpr int singleDigits = 7;

// Exponents far beyond the range of a double all mean the same; capping them
// keeps the arithmetic on a hand-typed "1E99999999999" within int.
constexpr int exponentCap = 100000;

bool isIgnoredInNumber(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

QByteArray withoutIgnoredCharacters(const QString &text) {
    QByteArray kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (isIgnoredInNumber(c))
            continue;
        // Only ASCII can be part of a number; anything else ends it.
        kept.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x7f');
    }
    return kept;
}

// The value of a digit, "A" to "Z" in either case counting from 10; anything
// else is beyond every base.
int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = static_cast<char>(c | 0x20);
    if (lower >= 'a' && lower <= 'z')
        return lower - 'a' + 10;
    return std::numeric_limits<int>::max();
}

// "&H1F" and "&O17": non-negative integers, grown as doubles so that a long run
// of digits saturates at the largest double instead of overflowing.
double readPrefixedInteger(const char *digits, const char *end, int base) {
    double value = 0;
    for (const char *p = digits; p != end && digitValue(*p) < base; ++p) {
        if (value > std::numeric_limits<double>::max() / base)
            return std::numeric_limits<double>::max();
        value = value * base + digitValue(*p);
    }
    return value;
}

// The decimal literal at the start of a text, taken apart as it is scanned.
struct DecimalLiteral {
    std::string text; // digits, point and exponent, without the sign
    bool negative = false;
    int leadingExponent = 0; // the power of ten of the first non-zero digit
    bool hasNonZeroDigit = false;
};

// Scans sign, digits, one "." and an optional exponent. Returns false when the
// text does not begin with a number.
bool scanDecimal(const char *p, const char *end, DecimalLiteral &literal) {
    if (p != end && (*p == '+' || *p == '-')) {
        literal.negative = *p == '-';
        ++p;
    }
    int digitCount = 0;
    int integerDigits = 0;
    bool inFraction = false;
    int zerosBeforeFirstDigit = 0;
    for (; p != end; ++p) {
        if (*p == '.' && !inFraction) {
            inFraction = true;
        } else if (std::isdigit(static_cast<unsigned char>(*p))) {
            ++digitCount;
            if (*p != '0' && !literal.hasNonZeroDigit) {
                literal.hasNonZeroDigit = true;
                literal.leadingExponent = inFraction ? -(zerosBeforeFirstDigit + 1) : 0;
            }
            if (!inFraction && literal.hasNonZeroDigit)
                ++integerDigits;
            if (inFraction && !literal.hasNonZeroDigit)
                ++zerosBeforeFirstDigit;
        } else {
            break;
        }
        literal.text += *p;
    }
    if (digitCount == 0)
        return false;
    if (integerDigits > 0)
        literal.leadingExponent = integerDigits - 1;

    if (p != end && (*p == 'E' || *p == 'e')) {
        const char *q = p + 1;
        bool negativeExponent = false;
        if (q != end && (*q == '+' || *q == '-')) {
            negativeExponent = *q == '-';
            ++q;
        }
        int exponent = 0;
        bool hasExponentDigits = false;
        for (; q != end && std::isdigit(static_cast<unsigned char>(*q)); ++q) {
            hasExponentDigits = true;
            exponent = std::min(exponentCap, exponent * 10 + (*q - '0'));
        }
        // "1E" or "1E+" is the number 1 followed by text that does not fit.
        if (hasExponentDigits) {
            exponent = negativeExponent ? -exponent : exponent;
            literal.text += 'e' + std::to_string(exponent);
            literal.leadingExponent += exponent;
        }
    }
    return true;
}

double readDecimal(const char *p, const char *end) {
    DecimalLiteral literal;
    if (!scanDecimal(p, end, literal))
        return 0;
    double magnitude = 0;
    const std::string &text = literal.text;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: a huge number becomes the largest
        // finite one, a tiny one becomes zero, so callers never meet infinity.
        magnitude = literal.leadingExponent > 0 ? std::numeric_limits<double>::max() : 0.0;
    }
    return literal.negative ? -magnitude : magnitude;
}

// The digits of a number rounded to the given number of significant digits,
// without trailing zeros, and the power of ten of the first one.
struct RoundedDigits {
    std::string digits;
    int exponent = 0;
};

RoundedDigits roundToDigits(double magnitude, int significantDigits) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific, significantDigits - 1);
    const std::string text(buffer, result.ptr);
    const auto exponentMark = text.find('e');
    RoundedDigits rounded;
    for (char c : text.substr(0, exponentMark))
        if (c != '.')
            rounded.digits += c;
    rounded.exponent = std::stoi(text.substr(exponentMark + 1));
    const auto lastNonZero = rounded.digits.find_last_not_of('0');
    rounded.digits.erase(lastNonZero == std::string::npos ? 1 : lastNonZero + 1);
    return rounded;
}

std::string fixedForm(const RoundedDigits &rounded, bool zeroBeforePoint) {
    const std::string &digits = rounded.digits;
    const int exponent = rounded.exponent;
    if (exponent < 0)
        return (zeroBeforePoint ? "0." : ".") + std::string(-exponent - 1, '0') + digits;
    const auto integerLength = static_cast<std::size_t>(exponent + 1);
    if (digits.size() <= integerLength)
        return digits + std::string(integerLength - digits.size(), '0');
    return digits.substr(0, integerLength) + '.' + digits.substr(integerLength);
}

std::string scientificForm(const RoundedDigits &rounded) {
    std::string mantissa = rounded.digits.substr(0, 1);
    if (rounded.digits.size() > 1)
        mantissa += '.' + rounded.digits.substr(1);
    std::string exponent = std::to_string(std::abs(rounded.exponent));
    if (exponent.size() < 2)
        exponent.insert(0, 1, '0');
    return mantissa + (rounded.exponent < 0 ? "E-" : "E+") + exponent;
}

// The digits of a number: positional while they stay within the precision
// and the number is not too small (0.0001 stays ".0001", 0.00001 is "1E-05"),
// otherwise in exponent form ("1E+20"), as the writing rule has always done.
std::string digitsOf(double magnitude, int significantDigits, bool zeroBeforePoint) {
    const RoundedDigits rounded = roundToDigits(magnitude, significantDigits);
    if (rounded.exponent >= -4 && rounded.exponent < significantDigits)
        return fixedForm(rounded, zeroBeforePoint);
    return scientificForm(rounded);
}

// Infinity and NaN never come out of the reading rule; should one arrive
// anyway, it is written as a number that reads back: the largest value of its
// type with its sign, or 0.
double finiteOrNearest(double value, double largest) {
    if (std::isnan(value))
        return 0;
    if (std::isinf(value))
        return std::copysign(largest, value);
    return value;
}

QString writeWithDigits(double value, int significantDigits) {
    const std::string digits = digitsOf(std::fabs(value), significantDigits, false);
    return QString::fromLatin1((value < 0 ? "-" : " ") + digits);
}

} // namespace

namespace NumberText {

double readNumber(const QString &text) {
    const QByteArray kept = withoutIgnoredCharacters(text);
    const char *begin = kept.constData();
    const char *end = begin + kept.size();
    if (kept.size() >= 2 && kept[0] == '&') {
        const char radix = static_cast<char>(std::toupper(static_cast<unsigned char>(kept[1])));
        if (radix == 'H')
            return readPrefixedInteger(begin + 2, end, 16);
        if (radix == 'O')
            return readPrefixedInteger(begin + 2, end, 8);
    }
    return readDecimal(begin, end);
}

QString writeNumber(double value) {
    return writeWithDigits(finiteOrNearest(value, std::numeric_limits<double>::max()),
                           doubleDigits);
}

QString writeSingle(float value) {
    return writeWithDigits(finiteOrNearest(value, std::numeric_limits<float>::max()), singleDigits);
}

QString plainNumber(double value) {
    value = finiteOrNearest(value, std::numeric_limits<double>::max());
    const std::string digits = digitsOf(std::fabs(value), doubleDigits, true);
    return QString::fromLatin1((value < 0 ? "-" : "") + digits);
}

} // namespace NumberText
