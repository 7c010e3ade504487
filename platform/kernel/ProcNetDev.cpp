// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/ProcNetDev.h"

#include "platform/kernel/ProcText.h"

namespace platform {

namespace {

// A few hundred interfaces fit many times over.
constexpr std::size_t maxFileBytes = 4 * 1024 * 1024;
// Each of the two heading lines must contain a "|", or the text is not taken for this format.
constexpr int headingLines = 2;
// Received bytes are the first counter, sent bytes the ninth; the kernel
// gives sixteen, and a line with fewer was cut short.
constexpr int sentBytesField = 8;
constexpr int counterFields = 16;
const std::string_view loopback = "lo";

// Strips blanks at both ends, so "  eth0 " gives "eth0".
std::string_view trimmed(std::string_view text) {
    ProcText::skipBlanks(text);
    while (!text.empty() && ProcText::isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// "  eth0: 1234 ..." (a long name leaves no blank before the counters).
bool parseInterface(std::string_view line, DeviceCounters::Reading &reading) {
    // The name ends at the first colon, not at a blank, since a long name runs straight into its
    // counters.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const std::string_view name = trimmed(line.substr(0, colon));
    std::string_view counters = line.substr(colon + 1);
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    int field = 0;
    for (ProcText::skipBlanks(counters); !counters.empty(); ProcText::skipBlanks(counters)) {
        const std::optional<std::uint64_t> number = ProcText::takeNumber<std::uint64_t>(counters);
        if (!number) {
            return false;
        }
        // Field 0 is received bytes and field 8 is sent bytes. Every field must be a number, or
        // the line fails.
        if (field == 0) {
            received = *number;
        } else if (field == sentBytesField) {
            sent = *number;
        }
        ++field;
    }
    std::uint64_t bytes = 0;
    // Received 1000 and sent 500 give 1500. Fewer than sixteen fields mean a cut line, and a sum
    // past the 64-bit range fails as well.
    if (name.empty() || field < counterFields || __builtin_add_overflow(received, sent, &bytes)) {
        return false;
    }
    // The "lo" line is still checked, so a broken one rejects the file, but its bytes are not
    // counted.
    if (name != loopback) {
        reading.push_back({std::string(name), bytes});
    }
    return true;
}

} // namespace

ProcNetDev::ProcNetDev(const QString &path)
    : m_file(path, maxFileBytes), m_counters("network", "device") {
}

bool ProcNetDev::parse(std::string_view text, DeviceCounters::Reading &reading) {
    if (!ProcText::endsWholeLine(text)) {
        return false;
    }
    for (int heading = 0; heading < headingLines; ++heading) {
        if (text.empty() || ProcText::takeLine(text).find('|') == std::string_view::npos) {
            return false;
        }
    }
    // One bad line rejects the whole file. Devices already pushed stay in the reading until next()
    // clears it.
    while (!text.empty()) {
        if (!parseInterface(ProcText::takeLine(text), reading)) {
            return false;
        }
    }
    return true;
}

std::optional<Traffic> ProcNetDev::readSincePrevious() {
    const std::optional<std::string_view> text = m_file.readAll();
    const auto now = std::chrono::steady_clock::now();
    // On failure compare is skipped, so the previous reading and its time stay, and the next
    // traffic spans both intervals.
    if (!text || !parse(*text, m_counters.next())) {
        return std::nullopt;
    }
    return m_counters.compare(now);
}

} // namespace platform
