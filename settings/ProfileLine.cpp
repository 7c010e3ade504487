// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ProfileLine.h"

#include "platform/files/TextCodec.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Blanks and tabs only: other white space is part of a name or a value.
QByteArray trimBlanks(const QByteArray &bytes) {
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(bytes[begin]))
        ++begin;
    while (end > begin && isBlank(bytes[end - 1]))
        --end;
    return bytes.mid(begin, end - begin);
}

char firstNonBlank(const QByteArray &bytes) {
    for (char c : bytes)
        if (!isBlank(c))
            return c;
    return '\0';
}

bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString ProfileLine::trimmedName(const QString &name) {
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && (name[begin] == u' ' || name[begin] == u'\t'))
        ++begin;
    while (end > begin && (name[end - 1] == u' ' || name[end - 1] == u'\t'))
        --end;
    return name.mid(begin, end - begin);
}

ProfileLine::ProfileLine(const QByteArray &content, const QByteArray &ending,
                         const platform::TextCodec &codec)
    : m_content(content), m_ending(ending) {
    classify(codec);
}

// The structural bytes looked for here ("[", ";", "=", blank, tab) are below
// 0x40 or start the line, so they are never the second byte of a Shift_JIS,
// EUC or UTF-8 character; "]" can be, and is therefore looked for in the text.
void ProfileLine::classify(const platform::TextCodec &codec) {
    const char first = firstNonBlank(m_content);
    if (first == '[') {
        const QString text = codec.decode(m_content);
        const qsizetype open = text.indexOf(u'[');
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close >= 0) {
            m_kind = Kind::Section;
            m_name = trimmedName(text.mid(open + 1, close - open - 1));
        }
        return;
    }
    if (first == ';')
        return;
    m_equalsAt = m_content.indexOf('=');
    if (m_equalsAt < 0)
        return;
    m_kind = Kind::Key;
    m_name = trimmedName(codec.decode(m_content.left(m_equalsAt)));
}

bool ProfileLine::isSection(const QString &section) const {
    return m_kind == Kind::Section && sameName(m_name, section);
}

bool ProfileLine::isKey(const QString &key) const {
    return m_kind == Kind::Key && sameName(m_name, key);
}

QByteArray ProfileLine::value() const {
    QByteArray value = trimBlanks(m_content.mid(m_equalsAt + 1));
    const char first = value.isEmpty() ? '\0' : value.front();
    if (value.size() >= 2 && (first == '"' || first == '\'') && value.back() == first)
        value = value.mid(1, value.size() - 2);
    return value;
}

QByteArray ProfileLine::withValue(const QByteArray &encodedValue) const {
    return trimBlanks(m_content.left(m_equalsAt)) + '=' + encodedValue;
}
