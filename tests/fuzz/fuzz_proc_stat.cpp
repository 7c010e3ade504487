// SPDX-License-Identifier: GPL-3.0-or-later
// Any two /proc/stat contents, read one after the other as two ticks read
// them: the readings must neither crash nor hang, and a load that is read
// lies within 0 to 100 percent for the busiest processor and within the
// number of processors for the whole machine. The input is split at its
// first byte 0xFF ("\xff" never occurs in /proc/stat); without one, both
// readings see the same content.
#include "FuzzTempDir.h"
#include "platform/kernel/ProcStatLoad.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using platform::ProcessorLoad;
using platform::ProcStatLoad;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf('\xff');
    const QByteArray first = split < 0 ? input : input.left(split);
    const QByteArray second = split < 0 ? input : input.mid(split + 1);

    const QString file = FuzzTempDir::writeFile(QStringLiteral("stat"), first);
    ProcStatLoad load(file);
    if (load.readSincePrevious())
        std::abort(); // nothing to compare with yet
    // Rewritten in place: the reader keeps the file open between readings.
    FuzzTempDir::writeFile(QStringLiteral("stat"), second);
    ProcStatLoad::Reading processors;
    const bool parsed = ProcStatLoad::parse(
        std::string_view(second.constData(), static_cast<std::size_t>(second.size())), processors);
    if (const std::optional<ProcessorLoad> between = load.readSincePrevious()) {
        if (!parsed || between->busiestPercent < 0 || between->busiestPercent > 100 ||
            between->processorsWorth < 0 ||
            between->processorsWorth > static_cast<double>(processors.size()) + 1e-9)
            std::abort();
    }
    return 0;
}
