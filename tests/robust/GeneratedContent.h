// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Large file contents made on the spot, so no megabyte fixture is committed.
namespace GeneratedContent {

// unit repeated as often as it fits in size bytes.
QByteArray repeatedTo(const QByteArray &unit, qsizetype size);
// size random bytes, the same for the same seed.
QByteArray noise(qsizetype size, quint32 seed);

} // namespace GeneratedContent
