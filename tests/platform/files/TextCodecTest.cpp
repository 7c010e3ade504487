// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion between text and the bytes of a profile file's character set.
#include "platform/files/TextCodec.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cstdlib>

namespace {

using platform::TextCodec;

const QString japanese = QStringLiteral("日本語のテキスト");
// "日本語" in Shift_JIS.
const QByteArray nihongoSjis = QByteArrayLiteral("\x93\xfa\x96\x7b\x8c\xea");

class ShiftJis : public testing::TestWithParam<const char *> {};

TEST_P(ShiftJis, JapaneseTextConvertsBothWays) {
    const TextCodec codec(GetParam());
    EXPECT_EQ(codec.encode(QStringLiteral("日本語")), nihongoSjis);
    EXPECT_EQ(codec.decode(codec.encode(japanese)), japanese);
}

TEST_P(ShiftJis, AHalfCharacterAtTheLimitIsLeftOutWhole) {
    const TextCodec codec(GetParam());
    // Two bytes a character: a limit of 5 would cut the third one in half.
    EXPECT_EQ(codec.decodePrefix(nihongoSjis, 5), QStringLiteral("日本"));
    EXPECT_EQ(codec.decodePrefix(nihongoSjis, 4), QStringLiteral("日本"));
    EXPECT_EQ(codec.decodePrefix(nihongoSjis, 6), QStringLiteral("日本語"));
}

TEST_P(ShiftJis, BrokenBytesBecomeQuestionMarks) {
    const TextCodec codec(GetParam());
    // 0x93 opens a two-byte character that the end of the input cuts off;
    // 0x80 opens nothing at all.
    EXPECT_EQ(codec.decode(QByteArrayLiteral("a\x80"
                                             "b\x93")),
              QStringLiteral("a?b?"));
}

INSTANTIATE_TEST_SUITE_P(GlibcNames, ShiftJis, testing::Values("SHIFT_JIS", "CP932"));

// glibc's SHIFT_JIS is JIS X 0201 below 0x80, CP932 is ASCII there; plain
// ASCII text must not skip that difference.
TEST(TextCodec, ByteFiveCIsTheYenSignInShiftJisOnly) {
    EXPECT_EQ(TextCodec("SHIFT_JIS").decode("C:\\x"), QStringLiteral("C:¥x"));
    EXPECT_EQ(TextCodec("CP932").decode("C:\\x"), QStringLiteral("C:\\x"));
    EXPECT_EQ(TextCodec("UTF-8").decode("C:\\x"), QStringLiteral("C:\\x"));
}

TEST(TextCodec, CharactersTheSetLacksBecomeOneQuestionMarkEach) {
    const TextCodec codec("CP932");
    EXPECT_EQ(codec.encode(QStringLiteral("a😀é日")), QByteArrayLiteral("a??\x93\xfa"));
}

TEST(TextCodec, InvalidUtf8ReadsAsOneQuestionMarkPerByte) {
    const TextCodec codec("UTF-8");
    EXPECT_EQ(codec.decode(QByteArrayLiteral("ok\xff\xfe\xe6\x97")), QStringLiteral("ok????"));
    // The cut character at the limit is dropped, not replaced.
    EXPECT_EQ(codec.decodePrefix(QByteArrayLiteral("a\xe6\x97\xa5"), 3), QStringLiteral("a"));
}

TEST(TextCodec, AnUnknownCharacterSetWorksAsUtf8) {
    const TextCodec codec("NO-SUCH-CHARSET");
    EXPECT_EQ(codec.decode(japanese.toUtf8()), japanese);
    EXPECT_EQ(codec.encode(japanese), japanese.toUtf8());
}

TEST(TextCodec, LargeInputConvertsWhole) {
    const TextCodec codec("CP932");
    const QString text = japanese.repeated(10000);
    EXPECT_EQ(codec.decode(codec.encode(text)), text);
}

// The test main never calls setlocale; the environment (C.UTF-8 under ctest)
// still decides.
TEST(TextCodec, LocaleCharsetComesFromTheEnvironmentWithoutSetlocale) {
    const char *old = std::getenv("LC_ALL");
    const QByteArray saved = old ? QByteArray(old) : QByteArray();
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(TextCodec::localeCharset(), QByteArrayLiteral("UTF-8"));
    // The "C" locale's ASCII is read as UTF-8.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(TextCodec::localeCharset(), QByteArrayLiteral("UTF-8"));
    if (old)
        setenv("LC_ALL", saved.constData(), 1);
    else
        unsetenv("LC_ALL");
}

} // namespace
