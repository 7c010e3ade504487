// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <optional>

// The form in which a profile file's text is stored. Most files are in the
// locale's character set; editors on Windows also write UTF-8 with a
// byte-order mark and UTF-16 ("Unicode" in Notepad), which the classic
// profile functions read as well. Reading takes the file apart into a body
// that the profile reader parses; saving puts the same form back together, so
// a file keeps its mark and its encoding after Zelk has changed a value.
class ProfileFileForm {
public:
    enum class Kind { Plain, Utf8WithMark, Utf16LittleEndian, Utf16BigEndian };

    // The form of a file with these bytes, told by its byte-order mark.
    static ProfileFileForm of(const QByteArray &fileBytes);

    Kind kind() const { return m_kind; }
    // The character set of the body: the locale's for a plain file, UTF-8 for
    // the others (UTF-16 is turned into UTF-8, where every line end and every
    // "[", "=" and ";" is one byte as the reader expects).
    QByteArray bodyCharset(const QByteArray &localeCharset) const;

    // The file's text without its mark; for UTF-16, converted to UTF-8.
    QByteArray body(const QByteArray &fileBytes) const;
    // The file again from a body: the mark, and UTF-16 where it was. Nothing
    // when the body cannot go back into the file's form unchanged.
    std::optional<QByteArray> fileBytes(const QByteArray &body) const;

    // Whether a file of this form can be rewritten without changing a byte
    // that the edit did not touch: false for UTF-16 that is not well formed
    // (an odd length, a lone surrogate), which would come back altered.
    bool roundTrips(const QByteArray &fileBytes) const;

private:
    explicit ProfileFileForm(Kind kind) : m_kind(kind) {}

    Kind m_kind;
};
