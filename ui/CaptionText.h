// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Captions can come from the message file, which anyone can edit, and Qt reads
// a few characters in captions as instructions rather than text. These turn a
// text into the caption that shows it exactly as written.
namespace CaptionText {

// Buttons, frames, option buttons and check boxes take "&" as the mark of a
// keyboard mnemonic. A plain "&" (as in "Shut down & restart") must appear as
// written, and no caption may grow a shortcut of its own.
inline QString literal(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Window titles take "[*]" as the place of the "modified" mark and drop it
// from the title; doubled, it shows once.
inline QString title(QString text) {
    return text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace CaptionText
