// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ProfileFileForm.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The UTF-8 mark is three bytes; both UTF-16 marks are two bytes.
const QByteArray utf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray utf16LeMark = QByteArrayLiteral("\xFF\xFE");
const QByteArray utf16BeMark = QByteArrayLiteral("\xFE\xFF");

QStringConverter::Encoding utf16Encoding(ProfileFileForm::Kind kind) {
    return kind == ProfileFileForm::Kind::Utf16LittleEndian ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE;
}

} // namespace

// A file that starts with none of the marks, an empty one included, is Plain.
ProfileFileForm ProfileFileForm::of(const QByteArray &fileBytes) {
    if (fileBytes.startsWith(utf8Mark))
        return ProfileFileForm(Kind::Utf8WithMark);
    if (fileBytes.startsWith(utf16LeMark))
        return ProfileFileForm(Kind::Utf16LittleEndian);
    if (fileBytes.startsWith(utf16BeMark))
        return ProfileFileForm(Kind::Utf16BigEndian);
    return ProfileFileForm(Kind::Plain);
}

QByteArray ProfileFileForm::bodyCharset(const QByteArray &localeCharset) const {
    return m_kind == Kind::Plain ? localeCharset : QByteArrayLiteral("UTF-8");
}

QByteArray ProfileFileForm::body(const QByteArray &fileBytes) const {
    switch (m_kind) {
    case Kind::Plain:
        return fileBytes;
    case Kind::Utf8WithMark:
        return fileBytes.mid(utf8Mark.size());
    case Kind::Utf16LittleEndian:
    case Kind::Utf16BigEndian:
        break;
    }
    // Both UTF-16 marks are two bytes, so skipping utf16LeMark.size() skips either one. Ill-formed
    // input, such as an odd last byte, does not decode exactly, and roundTrips is there to notice
    // it.
    QStringDecoder decoder(utf16Encoding(m_kind), QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(fileBytes.mid(utf16LeMark.size()));
    return text.toUtf8();
}

std::optional<QByteArray> ProfileFileForm::fileBytes(const QByteArray &body) const {
    switch (m_kind) {
    case Kind::Plain:
        return body;
    case Kind::Utf8WithMark:
        return utf8Mark + body;
    case Kind::Utf16LittleEndian:
    case Kind::Utf16BigEndian:
        break;
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(body);
    // A body that is not valid UTF-8 gives nothing, so a file is never written with its text
    // replaced.
    if (decoder.hasError())
        return std::nullopt;
    QStringEncoder encoder(utf16Encoding(m_kind), QStringConverter::Flag::Stateless);
    const QByteArray mark = m_kind == Kind::Utf16LittleEndian ? utf16LeMark : utf16BeMark;
    return mark + QByteArray(encoder.encode(text));
}

bool ProfileFileForm::roundTrips(const QByteArray &fileBytes) const {
    // These forms only drop or add the mark, so their bytes always come back as they were.
    if (m_kind == Kind::Plain || m_kind == Kind::Utf8WithMark)
        return true;
    // This decodes and encodes the whole file once; this-> is needed because the parameter has the
    // same name as the method.
    return this->fileBytes(body(fileBytes)) == fileBytes;
}
