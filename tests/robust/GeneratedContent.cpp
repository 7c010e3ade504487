// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeneratedContent.h"

#include <QRandomGenerator>

namespace GeneratedContent {

QByteArray repeatedTo(const QByteArray &unit, qsizetype size) {
    QByteArray bytes;
    bytes.reserve(size);
    // Only whole units are added, so the result can be shorter than size: a 3-byte unit with size
    // 10 gives 9 bytes.
    while (bytes.size() + unit.size() <= size)
        bytes += unit;
    return bytes;
}

QByteArray noise(qsizetype size, quint32 seed) {
    QByteArray bytes(size, '\0');
    // A fixed seed fixes the sequence.
    QRandomGenerator random(seed);
    for (char &byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

} // namespace GeneratedContent
