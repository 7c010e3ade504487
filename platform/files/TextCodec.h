// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Converts between text and the bytes of one character set with iconv. Bytes
// that do not convert, and characters the set cannot hold, become "?": a
// broken file never stops the program. In Shift_JIS a rejected two-byte
// character becomes one "?" as a whole, so that its second byte, which may be
// an ASCII letter or "[", never shows up on its own.
class TextCodec {
public:
    // charset is an iconv name ("UTF-8", "CP932", "EUC-JP"); one that iconv
    // does not know is read and written as UTF-8.
    explicit TextCodec(const QByteArray &charset);
    ~TextCodec();
    TextCodec(const TextCodec &) = delete;
    TextCodec &operator=(const TextCodec &) = delete;

    QString decode(const QByteArray &bytes) const;
    // The text of at most maxBytes leading bytes, ending on a character
    // boundary: a character cut by the limit is left out whole.
    QString decodePrefix(const QByteArray &bytes, qsizetype maxBytes) const;
    QByteArray encode(const QString &text) const;

    // The character set of the user's locale (nl_langinfo(CODESET)). A process
    // that has not called setlocale yet (a test main, code before
    // QCoreApplication) still gets the environment's set; plain ASCII, the set
    // of the "C" locale, is taken as UTF-8, which reads every ASCII file alike
    // and does not turn other text into "?". A Shift_JIS locale gives CP932,
    // the Windows form in which Japanese profile files are written: glibc's
    // SHIFT_JIS reads "\" as "¥", "~" as "‾" and lacks characters such as "①".
    // Once captureLocaleCharset has run, the set it found.
    static QByteArray localeCharset();
    // Takes the locale's set now and keeps it for the rest of the run. Called
    // before Qt starts, since Qt may switch LC_CTYPE to a UTF-8 locale while
    // it starts, and the files are still in the user's set.
    static void captureLocaleCharset();

private:
    QString toText(const char *bytes, qsizetype size, bool dropCutCharacter) const;

    void *m_toUtf8;   // iconv_t
    void *m_fromUtf8; // iconv_t
    // Whether bytes below 0x80 are ASCII, as in most sets but not in glibc's
    // SHIFT_JIS (0x5C is the yen sign there); such text then skips iconv.
    bool m_asciiCompatible = false;
    // Whether the set is Shift_JIS or one of its variants.
    bool m_shiftJis = false;
};

} // namespace platform
