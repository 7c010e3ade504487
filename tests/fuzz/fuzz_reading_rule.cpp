// SPDX-License-Identifier: GPL-3.0-or-later
// Any text: the reading rule yields a finite number, and what the writing rule
// makes of it reads back to the same value within its 15 significant digits.
#include "core/NumberText.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const double value = NumberText::readNumber(text);
    if (!std::isfinite(value))
        std::abort();

    const double reread = NumberText::readNumber(NumberText::writeNumber(value));
    if (std::abs(reread - value) > std::abs(value) * 1e-14)
        std::abort();
    NumberText::plainNumber(value);
    NumberText::writeSingle(static_cast<float>(value));
    return 0;
}
