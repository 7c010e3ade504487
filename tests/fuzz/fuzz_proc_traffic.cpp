// SPDX-License-Identifier: GPL-3.0-or-later
// Any two /proc/net/dev or /proc/diskstats contents, read one after the
// other as two ticks read them: the readings must neither crash nor hang,
// and bytes that moved are never more than the counters of the second
// reading add up to. The first byte picks the file (even: network, odd:
// disks); the rest is split at its first byte 0xFF, as for /proc/stat.
#include "FuzzTempDir.h"
#include "platform/kernel/ProcDiskStats.h"
#include "platform/kernel/ProcNetDev.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <memory>

using platform::DeviceCounters;
using platform::ProcDiskStats;
using platform::ProcNetDev;
using platform::Traffic;
using platform::TrafficSource;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool disks = data[0] % 2 != 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1),
                           static_cast<qsizetype>(size - 1));
    const qsizetype split = input.indexOf('\xff');
    const QByteArray first = split < 0 ? input : input.left(split);
    const QByteArray second = split < 0 ? input : input.mid(split + 1);

    const QString file = FuzzTempDir::writeFile(QStringLiteral("counters"), first);
    std::unique_ptr<TrafficSource> source;
    if (disks)
        source = std::make_unique<ProcDiskStats>(file);
    else
        source = std::make_unique<ProcNetDev>(file);
    if (source->readSincePrevious())
        std::abort(); // nothing to compare with yet
    FuzzTempDir::writeFile(QStringLiteral("counters"), second);

    DeviceCounters::Reading devices;
    std::vector<std::string_view> names;
    const std::string_view text(second.constData(), static_cast<std::size_t>(second.size()));
    const bool parsed =
        disks ? ProcDiskStats::parse(text, devices, names) : ProcNetDev::parse(text, devices);
    std::uint64_t counted = 0;
    bool countedFits = true;
    for (const DeviceCounters::Device &device : devices)
        countedFits = countedFits && !__builtin_add_overflow(counted, device.bytes, &counted);
    if (const std::optional<Traffic> traffic = source->readSincePrevious()) {
        if (!parsed || (countedFits && traffic->bytes > counted))
            std::abort();
    }
    return 0;
}
