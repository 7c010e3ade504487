// Any two /proc/stat contents, the first read at the start of a sample and
// the second at its end: the reads must neither crash nor hang, and a usage
// that is read lies within 0 to 100 percent. The input is split at its first
// byte 0xFF ("\xff" never occurs in /proc/stat); without one, both reads see
// the same content.
#include "FuzzTempDir.h"
#include "platform/ProcStatPerfStats.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf('\xff');
    const QByteArray atStart = split < 0 ? input : input.left(split);
    const QByteArray atEnd = split < 0 ? input : input.mid(split + 1);

    const QString file = FuzzTempDir::writeFile(QStringLiteral("stat"), atStart);
    ProcStatPerfStats stats(file);
    std::int32_t value = -1;
    if (stats.readCpuUsage(PerfStatsSource::StatPoint::Start, value) && value != 0)
        std::abort();
    // Rewritten in place: the reader keeps the file open between reads.
    FuzzTempDir::writeFile(QStringLiteral("stat"), atEnd);
    value = -1;
    if (stats.readCpuUsage(PerfStatsSource::StatPoint::Data, value) && (value < 0 || value > 100))
        std::abort();
    stats.readCpuUsage(PerfStatsSource::StatPoint::Stop, value);
    return 0;
}
