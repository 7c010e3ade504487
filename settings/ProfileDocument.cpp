#include "settings/ProfileDocument.h"

#include "platform/TextCodec.h"

namespace {

const QByteArray crLf = QByteArrayLiteral("\r\n");
const QByteArray lf = QByteArrayLiteral("\n");
const QByteArray cr = QByteArrayLiteral("\r");

// The end of the line that starts at the first CR or LF of bytes at "at":
// CR LF, LF or CR, shared rather than copied for each line.
const QByteArray &lineEndAt(const QByteArray &bytes, qsizetype at) {
    if (bytes[at] == '\n')
        return lf;
    return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? crLf : cr;
}

// Splits at CR LF, LF or CR; a final line without an end keeps an empty one.
std::vector<ProfileLine> splitLines(const QByteArray &bytes, const platform::TextCodec &codec) {
    std::vector<ProfileLine> lines;
    lines.reserve(static_cast<std::size_t>(bytes.count('\n') + 1));
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        const QByteArray &ending = end < size ? lineEndAt(bytes, end) : QByteArray();
        lines.emplace_back(bytes.mid(start, end - start), ending, codec);
        start = end + ending.size();
    }
    return lines;
}

} // namespace

ProfileDocument::ProfileDocument(const QByteArray &bytes, const platform::TextCodec &codec)
    : m_codec(codec), m_lines(splitLines(bytes, codec)) {
}

std::optional<QString> ProfileDocument::value(const QString &section, const QString &key) const {
    bool inSection = false;
    for (const ProfileLine &line : m_lines) {
        if (line.kind() == ProfileLine::Kind::Section) {
            inSection = line.isSection(section);
        } else if (inSection && line.isKey(key)) {
            QByteArray bytes = line.value();
            const qsizetype nul = bytes.indexOf('\0');
            if (nul >= 0)
                bytes.truncate(nul);
            return m_codec.decodePrefix(bytes, maxValueBytes);
        }
    }
    return std::nullopt;
}

void ProfileDocument::setValue(const QString &section, const QString &key, const QString &value) {
    std::optional<std::size_t> firstHeader;
    std::optional<std::size_t> lastKey;
    bool inSection = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        ProfileLine &line = m_lines[i];
        if (line.kind() == ProfileLine::Kind::Section) {
            inSection = line.isSection(section);
            if (inSection && !firstHeader)
                firstHeader = i;
        } else if (inSection && line.kind() == ProfileLine::Kind::Key) {
            if (line.isKey(key)) {
                line.setValue(m_codec.encode(value));
                return;
            }
            lastKey = i;
        }
    }
    if (firstHeader) {
        insertLine(lastKey.value_or(*firstHeader) + 1, ProfileLine::keyValue(key, value, m_codec));
        return;
    }
    insertLine(m_lines.size(), ProfileLine::sectionHeader(section, m_codec));
    insertLine(m_lines.size(), ProfileLine::keyValue(key, value, m_codec));
}

// A line that used to be the last one and had no end gets one, or the new
// line would run on from it.
void ProfileDocument::insertLine(std::size_t at, ProfileLine line) {
    if (at > 0 && m_lines[at - 1].ending().isEmpty())
        m_lines[at - 1].setEnding(crLf);
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

QStringList ProfileDocument::sectionNames() const {
    QStringList names;
    for (const ProfileLine &line : m_lines) {
        if (line.kind() != ProfileLine::Kind::Section || line.name().isEmpty())
            continue;
        if (!names.contains(line.name(), Qt::CaseInsensitive))
            names.append(line.name());
    }
    return names;
}

void ProfileDocument::removeSection(const QString &section) {
    const QString header = u'[' + section + u']';
    std::vector<ProfileLine> kept;
    bool inRemoved = false;
    for (ProfileLine &line : m_lines) {
        if (line.content().startsWith('['))
            inRemoved = m_codec.decode(line.content()).startsWith(header, Qt::CaseSensitive);
        if (inRemoved)
            continue;
        line.setEnding(crLf);
        kept.push_back(std::move(line));
    }
    m_lines = std::move(kept);
}

QByteArray ProfileDocument::toBytes() const {
    QByteArray bytes;
    for (const ProfileLine &line : m_lines)
        bytes += line.content() + line.ending();
    return bytes;
}
