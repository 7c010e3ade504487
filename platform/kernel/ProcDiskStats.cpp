// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/ProcDiskStats.h"

#include "platform/kernel/ProcText.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform {

namespace {

constexpr std::size_t maxFileBytes = 4 * 1024 * 1024;
// Of the counters after the name: sectors read is the third, sectors
// written the seventh. Sectors are 512 bytes whatever the disk's own size.
constexpr int sectorsReadField = 2;
constexpr int sectorsWrittenField = 6;
// The oldest kernels give eleven counters, newer ones more; a line with fewer
// was cut short.
constexpr int counterFields = 11;
constexpr std::uint64_t sectorBytes = 512;

// Devices that hold no disk of their own, by the prefix of their names.
constexpr std::array<std::string_view, 6> leftOutPrefixes = {"loop", "ram",  "zram",
                                                             "dm-",  "drbd", "bcache"};
// Stacked devices whose names are a prefix and a number: "md0", "zd16".
constexpr std::array<std::string_view, 2> numberedStackPrefixes = {"md", "zd"};

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The name of the disk a partition of this name would belong to, or empty
// when the name cannot be a partition's.
std::string_view diskOfPartition(std::string_view name) {
    std::string_view disk = name;
    while (!disk.empty() && isDigit(disk.back())) {
        disk.remove_suffix(1);
    }
    if (disk.size() == name.size() || disk.empty()) {
        return {};
    }
    if (disk.back() == 'p' && disk.size() > 1 && isDigit(disk[disk.size() - 2])) {
        disk.remove_suffix(1);
        return disk;
    }
    return isDigit(disk.back()) ? std::string_view() : disk;
}

struct DiskLine {
    std::string_view name;
    std::uint64_t bytes = 0;
};

// "   8       0 sda 1 2 3 ...".
std::optional<DiskLine> parseLine(std::string_view line) {
    ProcText::skipBlanks(line);
    if (!ProcText::takeNumber<std::uint32_t>(line)) {
        return std::nullopt;
    }
    ProcText::skipBlanks(line);
    if (!ProcText::takeNumber<std::uint32_t>(line)) {
        return std::nullopt;
    }
    ProcText::skipBlanks(line);
    const std::size_t nameEnd = std::min(line.find_first_of(" \t"), line.size());
    DiskLine disk{line.substr(0, nameEnd), 0};
    line.remove_prefix(nameEnd);
    std::uint64_t sectors = 0;
    int field = 0;
    for (ProcText::skipBlanks(line); !line.empty(); ProcText::skipBlanks(line)) {
        const std::optional<std::uint64_t> number = ProcText::takeNumber<std::uint64_t>(line);
        if (!number) {
            return std::nullopt;
        }
        if ((field == sectorsReadField || field == sectorsWrittenField) &&
            __builtin_add_overflow(sectors, *number, &sectors)) {
            return std::nullopt;
        }
        ++field;
    }
    if (disk.name.empty() || field < counterFields ||
        __builtin_mul_overflow(sectors, sectorBytes, &disk.bytes)) {
        return std::nullopt;
    }
    return disk;
}

} // namespace

ProcDiskStats::ProcDiskStats(const QString &path)
    : m_file(path, maxFileBytes), m_counters("disk", "device") {
}

bool ProcDiskStats::isLeftOut(std::string_view name, const std::vector<std::string_view> &before) {
    for (const std::string_view prefix : leftOutPrefixes) {
        if (name.starts_with(prefix)) {
            return true;
        }
    }
    for (const std::string_view prefix : numberedStackPrefixes) {
        if (name.size() > prefix.size() && name.starts_with(prefix) &&
            isDigit(name[prefix.size()])) {
            return true;
        }
    }
    const std::string_view disk = diskOfPartition(name);
    return !disk.empty() && std::find(before.begin(), before.end(), disk) != before.end();
}

bool ProcDiskStats::parse(std::string_view text, DeviceCounters::Reading &reading,
                          std::vector<std::string_view> &names) {
    names.clear();
    if (!ProcText::endsWholeLine(text)) {
        return false;
    }
    while (!text.empty()) {
        const std::optional<DiskLine> disk = parseLine(ProcText::takeLine(text));
        if (!disk) {
            return false;
        }
        if (!isLeftOut(disk->name, names)) {
            reading.push_back({std::string(disk->name), disk->bytes});
        }
        names.push_back(disk->name);
    }
    return true;
}

std::optional<Traffic> ProcDiskStats::readSincePrevious() {
    const std::optional<std::string_view> text = m_file.readAll();
    const auto now = std::chrono::steady_clock::now();
    if (!text || !parse(*text, m_counters.next(), m_names)) {
        return std::nullopt;
    }
    return m_counters.compare(now);
}

} // namespace platform
