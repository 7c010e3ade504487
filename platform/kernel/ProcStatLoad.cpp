// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/ProcStatLoad.h"

#include "platform/kernel/ProcText.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace platform {

namespace {

using ProcText::isBlank;
using ProcText::skipBlanks;
using ProcText::takeNumber;

// The processor lines of /proc/stat come first, about 100 bytes each: this
// holds those of several thousand processors. More is not a /proc/stat.
constexpr std::size_t kMaxCpuBlockBytes = 4 * 1024 * 1024;

// user nice system idle iowait irq softirq; very old kernels give only the
// first four. What may follow (steal, guest, guest_nice) is never counted.
constexpr std::size_t kCountedFields = 7;
constexpr std::size_t kRequiredFields = 4;
constexpr std::size_t kIdleField = 3;

constexpr std::string_view kCpuLabel = "cpu";

using CpuCounters = ProcStatLoad::CpuCounters;
using Reading = ProcStatLoad::Reading;

// The fields of one "cpuN" line after its label.
std::optional<CpuCounters> parseFields(std::uint32_t cpu, std::string_view fields) {
    CpuCounters counters;
    counters.cpu = cpu;
    std::size_t count = 0;
    for (skipBlanks(fields); !fields.empty(); skipBlanks(fields)) {
        const std::optional<std::uint64_t> number = takeNumber<std::uint64_t>(fields);
        if (!number) {
            return std::nullopt;
        }
        if (count < kCountedFields) {
            counters.fields[count] = *number;
        }
        ++count;
    }
    if (count < kRequiredFields) {
        return std::nullopt;
    }
    return counters;
}

enum class LineKind { Aggregate, Processor, Malformed };

// "cpu  ..." is the sum of all processors, which is not wanted; "cpuN ..."
// is processor N.
LineKind parseLine(std::string_view line, CpuCounters &counters) {
    // The block can end in a cut-off line, "cp" at the end of the file.
    if (!line.starts_with(kCpuLabel)) {
        return LineKind::Malformed;
    }
    line.remove_prefix(kCpuLabel.size());
    if (!line.empty() && isBlank(line.front())) {
        return LineKind::Aggregate;
    }
    const std::optional<std::uint32_t> cpu = takeNumber<std::uint32_t>(line);
    if (!cpu || line.empty()) {
        return LineKind::Malformed;
    }
    const std::optional<CpuCounters> parsed = parseFields(*cpu, line);
    if (!parsed) {
        return LineKind::Malformed;
    }
    counters = *parsed;
    return LineKind::Processor;
}

// Every line of `block` is a whole processor line, in rising processor order
// (the kernel's own), or the reading is refused.
bool parseCpuBlock(std::string_view block, Reading &reading) {
    reading.clear();
    if (!ProcText::endsWholeLine(block)) {
        return false;
    }
    while (!block.empty()) {
        const std::string_view line = ProcText::takeLine(block);
        CpuCounters counters;
        switch (parseLine(line, counters)) {
        case LineKind::Aggregate:
            continue;
        case LineKind::Malformed:
            return false;
        case LineKind::Processor:
            if (!reading.empty() && counters.cpu <= reading.back().cpu) {
                return false;
            }
            reading.push_back(counters);
        }
    }
    return !reading.empty();
}

// The busy share of one processor's time between two readings, from 0 to 1,
// or nothing when its counters did not advance or went backwards.
std::optional<double> busyShare(const CpuCounters &from, const CpuCounters &to) {
    std::uint64_t busy = 0;
    std::uint64_t total = 0;
    for (std::size_t field = 0; field < kCountedFields; ++field) {
        if (to.fields[field] < from.fields[field]) {
            return std::nullopt;
        }
        const std::uint64_t elapsed = to.fields[field] - from.fields[field];
        if (__builtin_add_overflow(total, elapsed, &total) ||
            (field != kIdleField && __builtin_add_overflow(busy, elapsed, &busy))) {
            return std::nullopt;
        }
    }
    if (total == 0) {
        return std::nullopt;
    }
    return static_cast<double>(busy) / static_cast<double>(total);
}

// Whether both readings have the same processors; both are in rising
// processor order.
bool sameProcessors(const Reading &from, const Reading &to) {
    return std::equal(from.begin(), from.end(), to.begin(), to.end(),
                      [](const CpuCounters &before, const CpuCounters &after) {
                          return before.cpu == after.cpu;
                      });
}

// The names ("cpu3") of the processors of `reading` that `other` lacks.
std::vector<std::string> processorsMissingFrom(const Reading &reading, const Reading &other) {
    std::vector<std::string> names;
    for (const CpuCounters &counters : reading) {
        if (!std::binary_search(other.begin(), other.end(), counters,
                                [](const CpuCounters &left, const CpuCounters &right) {
                                    return left.cpu < right.cpu;
                                })) {
            names.push_back(std::string(kCpuLabel) + std::to_string(counters.cpu));
        }
    }
    return names;
}

// The load between two readings of the same processors.
std::optional<ProcessorLoad> loadBetween(const Reading &from, const Reading &to) {
    double busiest = 0;
    double worth = 0;
    for (std::size_t cpu = 0; cpu < to.size(); ++cpu) {
        const std::optional<double> share = busyShare(from[cpu], to[cpu]);
        if (!share) {
            return std::nullopt;
        }
        busiest = std::max(busiest, *share);
        worth += *share;
    }
    return ProcessorLoad{static_cast<int>(std::lround(100.0 * busiest)), worth};
}

// How much of `text` is the leading block of lines that begin with "cpu"
// (each with its line break), once that can be told; nothing while a line
// that might belong to it is still incomplete.
std::optional<std::size_t> cpuBlockLength(std::string_view text, bool atEnd) {
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        const std::string_view rest = text.substr(lineStart);
        const std::size_t compared = std::min(rest.size(), kCpuLabel.size());
        if (rest.substr(0, compared) != kCpuLabel.substr(0, compared)) {
            return lineStart;
        }
        const std::size_t lineBreak = rest.find('\n');
        if (lineBreak == std::string_view::npos) {
            break;
        }
        lineStart += lineBreak + 1;
    }
    return atEnd ? std::optional<std::size_t>(text.size()) : std::nullopt;
}

} // namespace

ProcStatLoad::ProcStatLoad(const QString &statPath)
    : m_file(statPath, kMaxCpuBlockBytes), m_log("processor", "") {
}

std::optional<ProcessorLoad> ProcStatLoad::readSincePrevious() {
    if (!readCounters(m_now)) {
        return std::nullopt;
    }
    std::optional<ProcessorLoad> load;
    if (m_havePrevious && sameProcessors(m_previous, m_now)) {
        m_log.steady();
        load = loadBetween(m_previous, m_now);
    } else if (m_havePrevious) {
        m_log.changed(processorsMissingFrom(m_now, m_previous),
                      processorsMissingFrom(m_previous, m_now));
    }
    std::swap(m_previous, m_now);
    m_havePrevious = true;
    return load;
}

bool ProcStatLoad::parse(std::string_view text, Reading &reading) {
    return parseCpuBlock(text.substr(0, *cpuBlockLength(text, true)), reading);
}

// Only the processor lines at the top of the file are read; the rest (the
// interrupt counts, mostly) is never asked for.
bool ProcStatLoad::readCounters(Reading &reading) {
    const std::optional<std::string_view> block =
        m_file.read([](std::string_view text, bool atEnd) { return cpuBlockLength(text, atEnd); });
    return block && parseCpuBlock(*block, reading);
}

} // namespace platform
