// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace platform {

// Taking apart the text of /proc files: lines of words and whole numbers
// separated by blanks.
namespace ProcText {

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

inline void skipBlanks(std::string_view &text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
}

// Takes the next whole number off `text`, which must end there or at a
// blank; fails on anything else, including a sign and a number that does
// not fit.
template <typename Number> std::optional<Number> takeNumber(std::string_view &text) {
    Number number = 0;
    const char *end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc{} || (next != end && !isBlank(*next))) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(next - text.data()));
    return number;
}

// Takes the next line off `text`, without its line break.
inline std::string_view takeLine(std::string_view &text) {
    const std::size_t lineEnd = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, lineEnd);
    text.remove_prefix(std::min(lineEnd + 1, text.size()));
    return line;
}

// Whether `text` ends with a whole line: the kernel ends every line of these
// files with a line break, so a text that stops within a line was cut short.
inline bool endsWholeLine(std::string_view text) {
    return text.empty() || text.back() == '\n';
}

} // namespace ProcText

} // namespace platform
