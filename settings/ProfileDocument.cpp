// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ProfileDocument.h"

#include "platform/files/TextCodec.h"

#include <QSet>

namespace {

// lineEndAt returns references to these, so they must outlive every call; ProfileLine copies them.
const QByteArray crLf = QByteArrayLiteral("\r\n");
const QByteArray lf = QByteArrayLiteral("\n");
const QByteArray cr = QByteArrayLiteral("\r");

// The line end that starts at a CR or LF: CR LF, LF or CR.
const QByteArray &lineEndAt(const QByteArray &bytes, qsizetype at) {
    if (bytes[at] == '\n')
        return lf;
    // A CR that is the last byte gives cr without reading past the end. In "a\r\nb", the CR at
    // offset 1 gives crLf, so the next line starts at 3.
    return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? crLf : cr;
}

} // namespace

void ProfileDocument::forEachLine(const LineVisitor &visit) const {
    const char *data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    qsizetype start = 0;
    // A final line end starts no empty last line: "a\n" visits one line. Empty bytes visit none,
    // and "a\n\n" visits "a" and then an empty line.
    while (start < size) {
        qsizetype end = start;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        const QByteArray ending = end < size ? lineEndAt(m_bytes, end) : QByteArray();
        // Returning false ends the walk at once, which is how the searches below stop at their
        // first match.
        if (!visit(ProfileLine(m_bytes.mid(start, end - start), ending, m_codec), start))
            return;
        start = end + ending.size();
    }
}

std::optional<QString> ProfileDocument::value(const QString &section, const QString &key) const {
    std::optional<QString> found;
    bool inSection = false;
    // inSection is set again at each header, so every part of a repeated section is searched. The
    // walk ends at the first matching key, even when its value is empty.
    forEachLine([&](const ProfileLine &line, qsizetype) {
        if (line.kind() == ProfileLine::Kind::Section) {
            inSection = line.isSection(section);
        } else if (inSection && line.isKey(key)) {
            found = valueOf(line);
        }
        return !found;
    });
    return found;
}

QList<std::pair<QString, QString>> ProfileDocument::values(const QString &section) const {
    QList<std::pair<QString, QString>> found;
    QSet<QString> seen; // case-folded, as keys match
    bool inSection = false;
    forEachLine([&](const ProfileLine &line, qsizetype) {
        if (line.kind() == ProfileLine::Kind::Section) {
            inSection = line.isSection(section);
        } else if (inSection && line.kind() == ProfileLine::Kind::Key) {
            // A key seen again, in any spelling of its case, is skipped, so the first spelling and
            // value win.
            const QString folded = line.name().toCaseFolded();
            if (!seen.contains(folded)) {
                seen.insert(folded);
                found.append({line.name(), valueOf(line)});
            }
        }
        return true;
    });
    return found;
}

QString ProfileDocument::valueOf(const ProfileLine &line) const {
    QByteArray bytes = line.value();
    const qsizetype nul = bytes.indexOf('\0');
    // The cut comes before decoding, so "ab\0cd" reads as "ab".
    if (nul >= 0)
        bytes.truncate(nul);
    return m_codec.decodePrefix(bytes, maxValueBytes);
}

void ProfileDocument::setValue(const QString &section, const QString &key, const QString &value) {
    std::optional<qsizetype> afterFirstHeader;
    std::optional<qsizetype> afterLastKey;
    // The key's line: where it starts, how long it is, what replaces it.
    std::optional<qsizetype> keyLineStart;
    qsizetype keyLineLength = 0;
    QByteArray newKeyLine;
    bool inSection = false;
    forEachLine([&](const ProfileLine &line, qsizetype start) {
        // The offset just past this line's end, where a line inserted after it would begin.
        const qsizetype next = start + line.content().size() + line.ending().size();
        if (line.kind() == ProfileLine::Kind::Section) {
            inSection = line.isSection(section);
            // Only the first header is kept, so a key added to a section without keys goes under
            // its first part.
            if (inSection && !afterFirstHeader)
                afterFirstHeader = next;
        } else if (inSection && line.kind() == ProfileLine::Kind::Key) {
            if (line.isKey(key)) {
                keyLineStart = start;
                // The length leaves out the line end, so the replacement keeps the end the line
                // had.
                keyLineLength = line.content().size();
                newKeyLine = line.withValue(m_codec.encode(value));
                return false;
            }
            // Each key of the section moves this on, across all its parts. For
            // "[A]\r\nx=1\r\n\r\n[B]", adding y to A gives 10, so the blank line stays before [B].
            afterLastKey = next;
        }
        return true;
    });
    if (keyLineStart) {
        m_bytes.replace(*keyLineStart, keyLineLength, newKeyLine);
    } else if (afterFirstHeader) {
        insertLine(afterLastKey.value_or(*afterFirstHeader), key + u'=' + value);
    } else {
        // With no header for the section at all, both lines go at the end of the file.
        insertLine(m_bytes.size(), u'[' + section + u']');
        insertLine(m_bytes.size(), key + u'=' + value);
    }
}

// A last line without an end gets one first, or the new line would run on
// from it.
void ProfileDocument::insertLine(qsizetype at, const QString &text) {
    QByteArray line = m_codec.encode(text) + crLf;
    // This can only happen at the very end, after a last line that has no end. For "[A]\r\nx=1",
    // adding y=2 gives "x=1\r\ny=2\r\n".
    if (at > 0 && m_bytes[at - 1] != '\n' && m_bytes[at - 1] != '\r')
        line.prepend(crLf);
    m_bytes.insert(at, line);
}

QStringList ProfileDocument::sectionNames() const {
    QStringList names;
    QSet<QString> seen; // case-folded, so that a long list is not searched for each name
    forEachLine([&](const ProfileLine &line, qsizetype) {
        if (line.kind() == ProfileLine::Kind::Section && !line.name().isEmpty()) {
            const QString folded = line.name().toCaseFolded();
            if (!seen.contains(folded)) {
                seen.insert(folded);
                names.append(line.name());
            }
        }
        return true;
    });
    return names;
}

// A section ends where the reader sees the next one begin, indented or not;
// a removed header is found the same way, as a prefix of the line's text.
void ProfileDocument::removeSection(const QString &section) {
    const QString header = u'[' + section + u']';
    QByteArray kept;
    bool inRemoved = false;
    forEachLine([&](const ProfileLine &line, qsizetype) {
        if (line.kind() == ProfileLine::Kind::Section) {
            // The whole line is decoded because its first byte is "["; the "[" is then always
            // found.
            const QString text = m_codec.decode(line.content());
            const qsizetype open = text.indexOf(u'[');
            // This compares with case, unlike isSection, and allows text after the "]". So "[Sec]
            // x" is dropped for Sec, but "[sec]" and "[ Sec ]" are kept.
            inRemoved = QStringView(text).mid(open).startsWith(header, Qt::CaseSensitive);
        }
        if (!inRemoved)
            kept += line.content() + crLf;
        return true;
    });
    m_bytes = kept;
}
