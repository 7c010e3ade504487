// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A file of /proc read from its top at each call, through a descriptor kept
// open between calls: after a pause, opening and closing the file again costs
// about as much as reading it. The buffer keeps the size the last read needed,
// so that a read allocates nothing once the first one has sized it.
class ProcFile {
public:
    // How much of the text read so far is wanted, once that can be told
    // (atEnd: the whole file is in); nothing while more must be read.
    using Enough = std::function<std::optional<std::size_t>(std::string_view text, bool atEnd)>;

    ProcFile(const QString &path, std::size_t maxBytes);
    ~ProcFile();
    ProcFile(const ProcFile &) = delete;
    ProcFile &operator=(const ProcFile &) = delete;

    // The wanted part of the file, valid until the next call; nothing when the
    // file cannot be opened or read, or grows beyond maxBytes before enough
    // of it is in. A failure closes the file, so the next call opens it anew.
    std::optional<std::string_view> read(const Enough &enough);
    // The whole file.
    std::optional<std::string_view> readAll();

private:
    std::optional<std::string_view> readOpen(const Enough &enough);
    bool open();
    void close();

    QByteArray m_encodedPath;
    std::size_t m_maxBytes;
    int m_fd = -1;
    std::string m_text;
};

} // namespace platform
