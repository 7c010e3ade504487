// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Conversions between numbers and the text stored in zelk.ini or shown in the
// windows. "." is the decimal point whatever the locale.
namespace NumberText {

// The reading rule: blanks, tabs and line feeds anywhere are ignored; the
// leading number is taken (sign, digits, one ".", an optional exponent "E"),
// "&H" and "&O" introduce hexadecimal and octal integers, and a text that does
// not begin with a number reads as 0. Never returns infinity or NaN.
double readNumber(const QString &text);

// The writing rule for doubles: up to 15 significant digits, a leading blank
// for zero and positive numbers, "-" for negative ones, no "0" before the point
// of a fraction below 1 (0.5 -> " .5", -120 -> "-120").
QString writeNumber(double value);

// The writing rule for single-precision values (window positions): as
// writeNumber with up to 7 significant digits.
QString writeSingle(float value);

// A number as shown in the windows: no leading blank, no trailing zeros
// (3 -> "3", 2.5 -> "2.5", -0.5 -> "-0.5").
QString plainNumber(double value);

} // namespace NumberText
