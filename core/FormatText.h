// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Fills the places %1 to %9 of a text that people may have written
// themselves (the message file), in one pass: a value that holds "%2" stays
// as it is, a place the text leaves out is simply not filled, a place with
// no value stays as written, and nothing is reported. QString::arg would warn
// on standard error for each missing place, every time the text is made.
namespace FormatText {

QString fill(const QString &format, const QStringList &values);

} // namespace FormatText
