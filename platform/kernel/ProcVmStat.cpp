// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/ProcVmStat.h"

#include "platform/kernel/ProcText.h"

#include <unistd.h>

namespace platform {

namespace {

// About two hundred counters of some thirty bytes each.
constexpr std::size_t maxFileBytes = 1024 * 1024;
// Lines are matched on this label followed by a blank, so a longer counter name that merely begins
// with it is skipped.
constexpr std::string_view dirtiedLabel = "nr_dirtied";
// The counters hold a single one, under the kernel's name (short enough to be
// kept without an allocation).
const std::string dirtiedCounter(dirtiedLabel);

} // namespace

// m_pageBytes turns each page count into bytes before m_counters compares the reading with the
// previous one.
ProcVmStat::ProcVmStat(const QString &path, std::uint64_t pageBytes)
    : m_file(path, maxFileBytes), m_pageBytes(pageBytes), m_counters("disk", "") {
}

std::uint64_t ProcVmStat::systemPageBytes() {
    const long bytes = ::sysconf(_SC_PAGESIZE);
    // sysconf returns -1 when it cannot tell; 4096 bytes is then taken as the page size.
    return bytes > 0 ? static_cast<std::uint64_t>(bytes) : 4096;
}

// Only the first line with the exact label is read; if that one is malformed the text is refused
// rather than searched further.
std::optional<std::uint64_t> ProcVmStat::dirtiedPages(std::string_view text) {
    if (!ProcText::endsWholeLine(text)) {
        return std::nullopt;
    }
    while (!text.empty()) {
        std::string_view line = ProcText::takeLine(text);
        // "nr_dirtied" alone, or followed by anything but a blank, is not the line sought.
        if (!line.starts_with(dirtiedLabel) || line.size() == dirtiedLabel.size() ||
            !ProcText::isBlank(line[dirtiedLabel.size()])) {
            continue;
        }
        line.remove_prefix(dirtiedLabel.size());
        ProcText::skipBlanks(line);
        const std::optional<std::uint64_t> pages = ProcText::takeNumber<std::uint64_t>(line);
        ProcText::skipBlanks(line);
        // Anything after the number other than blanks refuses the text.
        return pages && line.empty() ? pages : std::nullopt;
    }
    return std::nullopt;
}

std::optional<Traffic> ProcVmStat::readSincePrevious() {
    const std::optional<std::string_view> text = m_file.readAll();
    // The time is taken right after the read, so the elapsed time matches the counter just read.
    const auto now = std::chrono::steady_clock::now();
    const std::optional<std::uint64_t> pages = text ? dirtiedPages(*text) : std::nullopt;
    std::uint64_t bytes = 0;
    // For example, 1000 pages of 4096 bytes give 4,096,000 bytes; a product that does not fit in
    // 64 bits gives no reading.
    if (!pages || __builtin_mul_overflow(*pages, m_pageBytes, &bytes)) {
        return std::nullopt;
    }
    // The reading holds this single counter under its kernel name; compare() is given the time of
    // this read.
    m_counters.next().push_back({dirtiedCounter, bytes});
    return m_counters.compare(now);
}

} // namespace platform
