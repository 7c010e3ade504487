#include "platform/ProcStatPerfStats.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

// The aggregate line is about 100 characters; anything much longer is not a
// /proc/stat we understand.
constexpr std::size_t kLineBufferSize = 512;

// user nice system idle iowait irq softirq steal. The guest times that may
// follow are already part of user and nice and must not be counted twice.
constexpr int kCountedFields = 8;
// Very old kernels report user, nice, system and idle only.
constexpr int kRequiredFields = 4;
constexpr int kIdleField = 3;
constexpr int kIowaitField = 4;

using LineBuffer = std::array<char, kLineBufferSize>;

// Reads the file's first line into `buffer`, without its line break. Only the
// first line is wanted, so the rest of the file is never read: the sampler
// runs on the user-interface thread twice a tick.
std::optional<std::string_view> readFirstLine(int fd, LineBuffer &buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got =
            ::pread(fd, buffer.data() + filled, buffer.size() - filled, static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) { // a file without a final line break
            return std::string_view(buffer.data(), filled);
        }
        const auto *lineBreak =
            static_cast<const char *>(std::memchr(buffer.data() + filled, '\n', got));
        filled += static_cast<std::size_t>(got);
        if (lineBreak) {
            return std::string_view(buffer.data(), lineBreak - buffer.data());
        }
    }
    return std::nullopt; // longer than any cpu line
}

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
std::optional<std::uint64_t> takeNumber(std::string_view &text) {
    std::uint64_t number = 0;
    const char *end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc{} || (next != end && !isBlank(*next))) {
        return std::nullopt;
    }
    text.remove_prefix(next - text.data());
    return number;
}

// Parses "cpu  user nice system idle iowait irq softirq steal guest guest_nice".
std::optional<ProcStatPerfStats::CpuTimes> parseCpuLine(std::string_view line) {
    constexpr std::string_view label = "cpu";
    if (!line.starts_with(label) || line.size() == label.size() || !isBlank(line[label.size()])) {
        return std::nullopt;
    }
    line.remove_prefix(label.size());

    std::array<std::uint64_t, kCountedFields> fields{};
    int fieldCount = 0;
    for (skipBlanks(line); !line.empty(); skipBlanks(line)) {
        const std::optional<std::uint64_t> number = takeNumber(line);
        if (!number) {
            return std::nullopt;
        }
        if (fieldCount < kCountedFields) {
            fields[fieldCount] = *number;
        }
        ++fieldCount;
    }
    if (fieldCount < kRequiredFields) {
        return std::nullopt;
    }

    ProcStatPerfStats::CpuTimes times;
    for (const std::uint64_t field : fields) {
        if (__builtin_add_overflow(times.total, field, &times.total)) {
            return std::nullopt;
        }
    }
    if (__builtin_add_overflow(fields[kIdleField], fields[kIowaitField], &times.idle)) {
        return std::nullopt;
    }
    return times;
}

// The busy share of the time between two readings, rounded to whole percent.
// The kernel may step the iowait counter back a little, so the idle time of a
// window is kept between zero and the time that passed; when no time passed
// nothing was busy.
std::int32_t usagePercent(const ProcStatPerfStats::CpuTimes &from,
                          const ProcStatPerfStats::CpuTimes &to) {
    if (to.total <= from.total) {
        return 0;
    }
    const double elapsed = static_cast<double>(to.total - from.total);
    const double idle =
        to.idle > from.idle ? std::min(static_cast<double>(to.idle - from.idle), elapsed) : 0.0;
    return static_cast<std::int32_t>(std::lround(100.0 * (elapsed - idle) / elapsed));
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

void ProcStatPerfStats::waitMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool ProcStatPerfStats::startCollection(std::int32_t &value) {
    m_snapshot = readCpuTimes();
    if (!m_snapshot) {
        return false;
    }
    value = 0; // nothing has been measured yet
    return true;
}

bool ProcStatPerfStats::readUsageSinceStart(std::int32_t &value) {
    if (!m_snapshot) {
        return false;
    }
    const std::optional<CpuTimes> now = readCpuTimes();
    if (!now) {
        return false;
    }
    value = usagePercent(*m_snapshot, *now);
    return true;
}

bool ProcStatPerfStats::stopCollection(std::int32_t &value) {
    m_snapshot.reset();
    value = 0;
    return true;
}

std::optional<ProcStatPerfStats::CpuTimes> ProcStatPerfStats::readCpuTimes() {
    if (!openStatFile()) {
        return std::nullopt;
    }
    LineBuffer buffer;
    const std::optional<std::string_view> firstLine = readFirstLine(m_statFd, buffer);
    if (!firstLine) {
        closeStatFile(); // the next read tries afresh
        return std::nullopt;
    }
    return parseCpuLine(*firstLine);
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
