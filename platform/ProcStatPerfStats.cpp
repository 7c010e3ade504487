#include "platform/ProcStatPerfStats.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The processor lines of /proc/stat come first, about 100 bytes each: this
// holds those of several thousand processors. More is not a /proc/stat.
constexpr std::size_t kMaxCpuBlockBytes = 4 * 1024 * 1024;
constexpr std::size_t kFirstReadBytes = 4096;

// user nice system idle iowait irq softirq; very old kernels give only the
// first four. What may follow (steal, guest, guest_nice) is never counted.
constexpr std::size_t kCountedFields = 7;
constexpr std::size_t kRequiredFields = 4;
constexpr std::size_t kIdleField = 3;

constexpr std::string_view kCpuLabel = "cpu";

using CpuCounters = ProcStatPerfStats::CpuCounters;
using Reading = ProcStatPerfStats::Reading;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

void skipBlanks(std::string_view &text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
}

// Takes the next whole number off `text`; fails on anything else, including a
// sign and a number that does not fit.
template <typename Number> std::optional<Number> takeNumber(std::string_view &text) {
    Number number = 0;
    const char *end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc{} || (next != end && !isBlank(*next))) {
        return std::nullopt;
    }
    text.remove_prefix(next - text.data());
    return number;
}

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

// Every line of `block` is a processor line, in rising processor order (the
// kernel's own), or the reading is refused.
bool parseCpuBlock(std::string_view block, Reading &reading) {
    reading.clear();
    while (!block.empty()) {
        const std::size_t lineEnd = std::min(block.find('\n'), block.size());
        const std::string_view line = block.substr(0, lineEnd);
        block.remove_prefix(std::min(lineEnd + 1, block.size()));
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

// The busy share of one processor's time between two readings, in whole
// percent, or nothing when its counters did not advance or went backwards.
std::optional<std::int32_t> processorUsage(const CpuCounters &from, const CpuCounters &to) {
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
    return static_cast<std::int32_t>(
        std::lround(100.0 * static_cast<double>(busy) / static_cast<double>(total)));
}

// The busiest processor found in both readings. Both are in rising processor
// order, so one walk pairs them up and skips those only one of them has.
std::optional<std::int32_t> busiestUsage(const Reading &from, const Reading &to) {
    std::optional<std::int32_t> busiest;
    auto before = from.begin();
    auto after = to.begin();
    while (before != from.end() && after != to.end()) {
        if (before->cpu < after->cpu) {
            ++before;
        } else if (after->cpu < before->cpu) {
            ++after;
        } else {
            const std::optional<std::int32_t> usage = processorUsage(*before++, *after++);
            if (!usage) {
                return std::nullopt;
            }
            busiest = std::max(busiest.value_or(0), *usage);
        }
    }
    return busiest;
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

ProcStatPerfStats::ProcStatPerfStats(const QString &statPath)
    : m_encodedPath(QFile::encodeName(statPath)) {
}

ProcStatPerfStats::~ProcStatPerfStats() {
    closeStatFile();
}

bool ProcStatPerfStats::readCpuUsage(StatPoint point, std::int32_t &value) {
    switch (point) {
    case StatPoint::Start:
        return startCollection(value);
    case StatPoint::Data:
        return readUsageSinceStart(value);
    case StatPoint::Stop:
        return stopCollection(value);
    }
    return false;
}

bool ProcStatPerfStats::startCollection(std::int32_t &value) {
    m_collecting = readCounters(m_start);
    if (!m_collecting) {
        return false;
    }
    value = 0; // nothing has been measured yet
    return true;
}

bool ProcStatPerfStats::readUsageSinceStart(std::int32_t &value) {
    if (!m_collecting || !readCounters(m_now)) {
        return false;
    }
    const std::optional<std::int32_t> usage = busiestUsage(m_start, m_now);
    if (!usage) {
        return false;
    }
    value = *usage;
    return true;
}

bool ProcStatPerfStats::stopCollection(std::int32_t &value) {
    m_collecting = false;
    value = 0;
    return true;
}

bool ProcStatPerfStats::readCounters(Reading &reading) {
    const std::optional<std::string_view> block = readCpuLines();
    if (!block) {
        closeStatFile(); // the next read tries afresh
        return false;
    }
    return parseCpuBlock(*block, reading);
}

// Reads from the top of the file until the processor lines are complete; the
// rest of the file (interrupt counts, mostly) is never asked for. One read
// normally does: the buffer keeps the size the processor lines needed last
// time. Each further read would have the kernel build the file's text anew.
std::optional<std::string_view> ProcStatPerfStats::readCpuLines() {
    if (!openStatFile()) {
        return std::nullopt;
    }
    m_text.resize(std::max(m_text.size(), kFirstReadBytes));
    std::size_t filled = 0;
    while (true) {
        if (filled == m_text.size()) {
            if (m_text.size() >= kMaxCpuBlockBytes) {
                return std::nullopt;
            }
            m_text.resize(std::min(m_text.size() * 2, kMaxCpuBlockBytes));
        }
        const ssize_t got = ::pread(m_statFd, m_text.data() + filled, m_text.size() - filled,
                                    static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(got);
        const std::string_view text(m_text.data(), filled);
        if (const std::optional<std::size_t> length = cpuBlockLength(text, got == 0)) {
            return text.substr(0, *length);
        }
    }
}

// The file is kept open between reads: after the half-second wait, opening
// and closing it again costs about as much as reading it.
bool ProcStatPerfStats::openStatFile() {
    if (m_statFd < 0) {
        m_statFd = ::open(m_encodedPath.constData(), O_RDONLY | O_CLOEXEC);
    }
    return m_statFd >= 0;
}

void ProcStatPerfStats::closeStatFile() {
    if (m_statFd >= 0) {
        ::close(m_statFd);
        m_statFd = -1;
    }
}
