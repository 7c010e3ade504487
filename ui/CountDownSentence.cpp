// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CountDownSentence.h"

namespace CountDownSentence {

namespace {

// Kana, CJK ideographs and full-width forms start at U+2E80; none of them
// takes blanks between words.
bool isWideScript(QChar c) {
    return c.unicode() >= 0x2E80;
}

bool needsBlank(const QString &before, const QString &after) {
    const QChar last = before.back();
    const QChar first = after.front();
    return !last.isSpace() && !first.isSpace() && !isWideScript(last) && !isWideScript(first);
}

} // namespace

QString join(const QStringList &parts) {
    QString sentence;
    for (const QString &part : parts) {
        if (part.isEmpty()) {
            continue;
        }
        if (!sentence.isEmpty() && needsBlank(sentence, part)) {
            sentence += QLatin1Char(' ');
        }
        sentence += part;
    }
    return sentence;
}

} // namespace CountDownSentence
