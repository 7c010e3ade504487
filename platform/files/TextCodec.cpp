// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace {

const iconv_t noDescriptor = reinterpret_cast<iconv_t>(-1);
const char replacement = '?';

iconv_t openConversion(const QByteArray &to, const QByteArray &from) {
    const iconv_t descriptor = iconv_open(to.constData(), from.constData());
    return descriptor != noDescriptor ? descriptor : iconv_open("UTF-8", "UTF-8");
}

bool isAscii(const QByteArray &charset) {
    return charset == "ANSI_X3.4-1968" || charset == "ASCII" || charset == "US-ASCII";
}

// Names under which glibc's locales and iconv know Shift_JIS and its Windows
// form, CP932.
bool isShiftJisFamily(const QByteArray &charset) {
    const QByteArray name = charset.toUpper();
    return name == "SHIFT_JIS" || name == "SHIFT-JIS" || name == "SJIS" || name == "MS_KANJI" ||
           name == "CSSHIFTJIS" || name == "CP932" || name == "WINDOWS-31J" || name == "MS932";
}

bool iconvKnows(const char *charset) {
    const iconv_t descriptor = iconv_open("UTF-8", charset);
    if (descriptor == noDescriptor)
        return false;
    iconv_close(descriptor);
    return true;
}

// The Windows form of a Shift_JIS locale's set; any other set as it is.
QByteArray windowsFormOf(const QByteArray &charset) {
    if (!isShiftJisFamily(charset))
        return charset;
    for (const char *windows : {"CP932", "WINDOWS-31J"})
        if (iconvKnows(windows))
            return windows;
    return charset;
}

// Lead and trail bytes of a two-byte Shift_JIS character.
bool isShiftJisLead(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool isShiftJisTrail(unsigned char byte) {
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

QByteArray capturedCharset;

// The length of the UTF-8 sequence that starts with lead, so that a character
// the target set cannot hold is replaced as a whole.
std::size_t utf8SequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

bool isAsciiText(const char *bytes, qsizetype size) {
    return std::all_of(bytes, bytes + size,
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// What one "?" stands for when the input is rejected: a byte, a two-byte
// Shift_JIS character (or a lone byte where there is none) or a UTF-8
// character.
enum class Rejected { ByteOfInput, ShiftJisCharacter, Utf8Character };

std::size_t rejectedLength(Rejected rejected, const char *at, std::size_t left) {
    const auto lead = static_cast<unsigned char>(at[0]);
    switch (rejected) {
    case Rejected::Utf8Character:
        return std::min(left, utf8SequenceLength(lead));
    case Rejected::ShiftJisCharacter:
        return left >= 2 && isShiftJisLead(lead) &&
                       isShiftJisTrail(static_cast<unsigned char>(at[1]))
                   ? 2
                   : 1;
    case Rejected::ByteOfInput:
        break;
    }
    return 1;
}

// Runs the input through iconv, putting "?" in place of what it rejects. With
// stopAtCutCharacter, an incomplete character at the very end ends the output
// instead: the input was cut there, not broken.
QByteArray convert(iconv_t descriptor, const char *input, std::size_t size, Rejected rejected,
                   bool stopAtCutCharacter) {
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    QByteArray output;
    output.reserve(static_cast<qsizetype>(size * 2 + 16));
    char *in = const_cast<char *>(input);
    std::size_t inLeft = size;
    char buffer[4096];
    while (inLeft > 0) {
        char *out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        output.append(buffer, out - buffer);
        if (result != static_cast<std::size_t>(-1) || error == E2BIG)
            continue;
        if (error == EINVAL && stopAtCutCharacter)
            break;
        const std::size_t skipped = rejectedLength(rejected, in, inLeft);
        output.append(replacement);
        in += skipped;
        inLeft -= skipped;
    }
    // Back to the initial shift state, for character sets that have one.
    char *out = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(descriptor, nullptr, nullptr, &out, &outLeft);
    output.append(buffer, out - buffer);
    return output;
}

} // namespace

namespace platform {

TextCodec::TextCodec(const QByteArray &charset)
    : m_toUtf8(openConversion("UTF-8", charset)), m_fromUtf8(openConversion(charset, "UTF-8")),
      m_shiftJis(isShiftJisFamily(charset) && iconvKnows(charset.constData())) {
    QByteArray ascii;
    for (int byte = 1; byte < 0x80; ++byte)
        ascii.append(static_cast<char>(byte));
    m_asciiCompatible =
        toText(ascii.constData(), ascii.size(), false) == QString::fromLatin1(ascii);
}

TextCodec::~TextCodec() {
    iconv_close(static_cast<iconv_t>(m_toUtf8));
    iconv_close(static_cast<iconv_t>(m_fromUtf8));
}

QString TextCodec::decode(const QByteArray &bytes) const {
    return toText(bytes.constData(), bytes.size(), false);
}

QString TextCodec::decodePrefix(const QByteArray &bytes, qsizetype maxBytes) const {
    if (bytes.size() <= maxBytes)
        return decode(bytes);
    return toText(bytes.constData(), maxBytes, true);
}

QString TextCodec::toText(const char *bytes, qsizetype size, bool dropCutCharacter) const {
    if (m_asciiCompatible && isAsciiText(bytes, size))
        return QString::fromLatin1(bytes, size);
    const QByteArray utf8 =
        convert(static_cast<iconv_t>(m_toUtf8), bytes, static_cast<std::size_t>(size),
                m_shiftJis ? Rejected::ShiftJisCharacter : Rejected::ByteOfInput, dropCutCharacter);
    return QString::fromUtf8(utf8);
}

QByteArray TextCodec::encode(const QString &text) const {
    const QByteArray utf8 = text.toUtf8();
    return convert(static_cast<iconv_t>(m_fromUtf8), utf8.constData(),
                   static_cast<std::size_t>(utf8.size()), Rejected::Utf8Character, false);
}

QByteArray TextCodec::localeCharset() {
    if (!capturedCharset.isEmpty())
        return capturedCharset;
    QByteArray charset = nl_langinfo(CODESET);
    if (isAscii(charset)) {
        // Before setlocale the process runs in the "C" locale whatever the
        // user chose; ask the environment without changing the process.
        const locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
        if (environment != static_cast<locale_t>(nullptr)) {
            charset = nl_langinfo_l(CODESET, environment);
            freelocale(environment);
        }
    }
    return isAscii(charset) ? QByteArray("UTF-8") : windowsFormOf(charset);
}

void TextCodec::captureLocaleCharset() {
    capturedCharset.clear();
    capturedCharset = localeCharset();
}

} // namespace platform
