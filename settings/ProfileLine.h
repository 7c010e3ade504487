// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {
class TextCodec;
}

// One line of a profile file as a reader sees it. Names are compared as text
// (a Shift_JIS character may hold the byte of "]" or of a letter); the value
// is kept as bytes, since its 255-byte limit counts bytes of the file.
class ProfileLine {
public:
    // Other: a blank line, a comment (";" first), a line without "=", a "["
    // without "]", or anything else that holds neither a section nor a key.
    enum class Kind { Other, Section, Key };

    // content is the line without its end; ending is "\r\n", "\n", "\r", or
    // empty for a last line that has none.
    ProfileLine(const QByteArray &content, const QByteArray &ending,
                const platform::TextCodec &codec);

    Kind kind() const { return m_kind; }
    // Whether this line is the header of that section, or holds that key;
    // names match without regard to case.
    bool isSection(const QString &section) const;
    bool isKey(const QString &key) const;
    // The name of the section or the key, blanks and tabs around it removed.
    const QString &name() const { return m_name; }
    // A name as lines hold it: without the blanks and tabs around it (other
    // white space is part of it).
    static QString trimmedName(const QString &name);

    // The value of a key line: without the blanks and tabs around it, and
    // without one pair of matching quotes ("x" or 'x') wrapped around it.
    QByteArray value() const;
    // The key line with another value: "key=value", the key spelt as it was.
    QByteArray withValue(const QByteArray &encodedValue) const;

    const QByteArray &content() const { return m_content; }
    const QByteArray &ending() const { return m_ending; }

private:
    void classify(const platform::TextCodec &codec);

    QByteArray m_content;
    QByteArray m_ending;
    Kind m_kind = Kind::Other;
    QString m_name;
    qsizetype m_equalsAt = -1;
};
