// SPDX-License-Identifier: GPL-3.0-or-later
// Zelk in a Shift_JIS locale (ja_JP.SJIS), compiled for the test into a
// folder of its own: profile files are read and written in CP932, the form
// Japanese Windows writes them in.
#include "ProfileFileTest.h"
#include "TestFiles.h"
#include "platform/files/TextCodec.h"
#include "settings/ProfileAccess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <sys/wait.h>

using namespace Qt::StringLiterals;

// glibc's newlocale() keeps the list it makes from LOCPATH for good (one
// small block per process), which LeakSanitizer reports; Zelk itself never
// sets LOCPATH.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__lsan_default_suppressions() {
    return "leak:__argz_add_sep\nleak:__argz_create_sep\n";
}
#endif

namespace {

using platform::TextCodec;

// The environment of a Shift_JIS locale for the life of the object.
class ShiftJisLocaleTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_locales = new QTemporaryDir;
        const QByteArray command =
            QByteArrayLiteral(ZELK_TEST_SUPPORT_DIR "/make-sjis-locale.sh ") +
            QFile::encodeName(s_locales->path());
        const int status = std::system(command.constData());
        s_made = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        s_skipReason = WIFEXITED(status) && WEXITSTATUS(status) == 77
                           ? "the ja_JP.SJIS locale cannot be made here (see the message above)"
                           : "";
    }
    static void TearDownTestSuite() {
        delete s_locales;
        s_locales = nullptr;
    }

    void SetUp() override {
        if (!s_made && !s_skipReason.empty())
            GTEST_SKIP() << s_skipReason;
        ASSERT_TRUE(s_made) << "make-sjis-locale.sh failed";
        m_oldLocPath = std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "";
        m_oldLcAll = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
        setenv("LOCPATH", QFile::encodeName(s_locales->path()).constData(), 1);
        setenv("LC_ALL", "ja_JP.SJIS", 1);
        setProfileCharset({}); // the locale's, as in the program
    }
    void TearDown() override {
        restore("LOCPATH", m_oldLocPath);
        restore("LC_ALL", m_oldLcAll);
    }
    static void restore(const char *name, const std::string &value) {
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }

    QTemporaryDir m_dir;
    std::string m_oldLocPath;
    std::string m_oldLcAll;
    static inline QTemporaryDir *s_locales = nullptr;
    static inline bool s_made = false;
    static inline std::string s_skipReason;
};

TEST_F(ShiftJisLocaleTest, TheLocaleGivesCp932) {
    EXPECT_EQ(TextCodec::localeCharset(), "CP932");
}

// "\" and "~" are ASCII in CP932 (glibc's SHIFT_JIS makes them "¥" and "‾");
// "①" exists only in CP932.
TEST_F(ShiftJisLocaleTest, TextRoundTripsThroughAProfileFile) {
    const QString file = m_dir.filePath(u"zelk.ini"_s);
    const QString text = QStringLiteral("C:\\Tools ~ ① 表");
    WriteIniString(u"Text"_s, u"Value"_s, text, file);
    EXPECT_EQ(TestFiles::readAll(file),
              QByteArray("[Text]\r\nValue=C:\\Tools ~ \x87\x40 \x95\x5c\r\n"));
    EXPECT_EQ(ReadIniString(u"Text"_s, u"Value"_s, file), text);
    for (const QString &one :
         {QStringLiteral("\\"), QStringLiteral("~"), QStringLiteral("①"), QStringLiteral("表")}) {
        WriteIniString(u"Text"_s, u"One"_s, one, file);
        EXPECT_EQ(ReadIniString(u"Text"_s, u"One"_s, file), one);
    }
}

// 0x85 0x40 is no character in CP932: one "?", and its second byte, an "@",
// does not show up on its own.
TEST_F(ShiftJisLocaleTest, ABrokenCharacterIsOneQuestionMark) {
    const QString file =
        TestFiles::write(m_dir.filePath(u"zelk.ini"_s), "[Text]\r\nValue=a\x85\x40z\x81\r\n");
    EXPECT_EQ(ReadIniString(u"Text"_s, u"Value"_s, file), u"a?z?"_s);
}

// The set is taken before Qt starts; a later switch of the process to a UTF-8
// locale, which later Qt versions make while they start, does not change it.
TEST_F(ShiftJisLocaleTest, TheCapturedSetOutlivesALocaleSwitch) {
    TextCodec::captureLocaleCharset();
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    EXPECT_EQ(TextCodec::localeCharset(), "CP932");
    std::setlocale(LC_CTYPE, "C");
    // Later tests in this process see the environment of ctest again.
    TextCodec::captureLocaleCharset();
}

} // namespace
