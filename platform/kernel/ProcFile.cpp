// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/ProcFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t firstReadBytes = 4096;

} // namespace

ProcFile::ProcFile(const QString &path, std::size_t maxBytes)
    : m_encodedPath(QFile::encodeName(path)), m_maxBytes(maxBytes) {
}

ProcFile::~ProcFile() {
    close();
}

std::optional<std::string_view> ProcFile::read(const Enough &enough) {
    // Opens the file only when no descriptor is kept. If opening or reading fails, the descriptor
    // is closed, so the next call opens the file anew.
    const std::optional<std::string_view> text = open() ? readOpen(enough) : std::nullopt;
    if (!text) {
        close();
    }
    return text;
}

std::optional<std::string_view> ProcFile::readAll() {
    // Wants nothing until a read returns no bytes, then the whole text.
    return read([](std::string_view text, bool atEnd) {
        return atEnd ? std::optional<std::size_t>(text.size()) : std::nullopt;
    });
}

// The kernel builds the text of such a file anew for each read that starts at
// its top, so one read normally does: the buffer is as large as last time.
std::optional<std::string_view> ProcFile::readOpen(const Enough &enough) {
    // The buffer never shrinks: it starts at 4096 bytes (or maxBytes if smaller) and keeps the
    // size of the largest read so far.
    m_text.resize(std::max(m_text.size(), std::min(firstReadBytes, m_maxBytes)));
    std::size_t filled = 0;
    while (true) {
        // A full buffer doubles, capped at maxBytes: 4096, 8192, and so on. Once it is full at
        // maxBytes with no end seen, the read fails.
        if (filled == m_text.size()) {
            if (m_text.size() >= m_maxBytes) {
                return std::nullopt;
            }
            m_text.resize(std::min(m_text.size() * 2, m_maxBytes));
        }
        // pread at offset filled leaves the file position alone, so every call starts at the top
        // without seeking.
        const ssize_t got = ::pread(m_fd, m_text.data() + filled, m_text.size() - filled,
                                    static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(got);
        const std::string_view text(m_text.data(), filled);
        if (const std::optional<std::size_t> length = enough(text, got == 0)) {
            return text.substr(0, *length);
        }
    }
}

bool ProcFile::open() {
    if (m_fd < 0) {
        m_fd = ::open(m_encodedPath.constData(), O_RDONLY | O_CLOEXEC);
    }
    return m_fd >= 0;
}

void ProcFile::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        // -1 marks the file closed, so a second close does nothing.
        m_fd = -1;
    }
}

} // namespace platform
