#pragma once

#include <QString>

// Buttons, frames, option buttons and check boxes take "&" as the mark of a
// keyboard mnemonic. Their captions can come from the message file, which may
// well contain a plain "&" (as in "Shut down & restart"): shown this way every
// "&" appears as written and no caption grows a shortcut of its own.
namespace CaptionText {

inline QString literal(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace CaptionText
