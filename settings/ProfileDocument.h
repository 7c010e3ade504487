// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/ProfileLine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace platform {
class TextCodec;
}

// A profile (INI) file, read the way the classic Windows profile functions
// read files made by any program, and edited so that every line a change does
// not touch stays as it was, byte for byte. The file is held as its bytes and
// its lines are parsed as they are walked, so that memory stays proportional
// to the size of the file whatever its lines hold.
//
// Reading: names match without regard to case; blanks and tabs around names
// and values do not count; lines before the first section belong to none; CR
// LF, LF and CR all end a line.
//
// Where profile files disagree, nothing is lost:
// - A section that appears more than once is one section: its keys are looked
//   up in all of its parts, in file order, and the first occurrence of a key is
//   the one read and the one a write replaces. Later duplicates stay untouched.
// - A new key goes right after the last key of its section, or right after the
//   section's first header when it has no key yet. Blank lines and comments
//   that close a section, usually there for the next one, stay where they are.
class ProfileDocument {
public:
    // Values are at most this many bytes of the file's character set.
    static constexpr qsizetype maxValueBytes = 255;

    // The codec must outlive the document.
    ProfileDocument(const QByteArray &bytes, const platform::TextCodec &codec)
        : m_codec(codec), m_bytes(bytes) {}

    // The value, cut at its first NUL and to maxValueBytes without splitting a
    // character; nothing when the section or the key does not exist.
    std::optional<QString> value(const QString &section, const QString &key) const;
    // Every key of the section with its value as value() reads it, once, in
    // the order of the keys' first appearance, as spelt there.
    QList<std::pair<QString, QString>> values(const QString &section) const;

    // Replaces the value on the key's own line ("key=value", the line end kept
    // as it was), or adds the key, and its section at the end of the file,
    // with CR LF line ends.
    void setValue(const QString &section, const QString &key, const QString &value);

    // Every section name once, in the order of first appearance, as spelt
    // there. Empty names ("[]") are left out.
    QStringList sectionNames() const;

    // Drops each section header that begins with "[section]" (compared with
    // case, blanks before it allowed) and the lines after it up to the next
    // section header; every line that is kept is then ended by CR LF.
    void removeSection(const QString &section);

    const QByteArray &toBytes() const { return m_bytes; }

private:
    // Calls visit with each line and the offset of its first byte, in order,
    // until visit returns false.
    using LineVisitor = std::function<bool(const ProfileLine &, qsizetype)>;
    void forEachLine(const LineVisitor &visit) const;
    // Puts a line, ended by CR LF, at a line boundary.
    void insertLine(qsizetype at, const QString &text);
    // A key line's value, as value() gives it.
    QString valueOf(const ProfileLine &line) const;

    const platform::TextCodec &m_codec;
    QByteArray m_bytes;
};
