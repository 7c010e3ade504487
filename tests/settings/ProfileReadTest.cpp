// ReadIniString over small fixture files made the way other programs make them.
#include "ProfileCharset.h"
#include "TestFiles.h"
#include "settings/ProfileAccess.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

namespace {

struct ReadCase {
    const char *fixture;
    const char *section;
    const char *key;
    QString expected;
    const char *charset = "UTF-8";
};

std::ostream &operator<<(std::ostream &out, const ReadCase &c) {
    return out << c.fixture << " [" << c.section << "] " << c.key;
}

class ReadIniStringTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadIniStringTest, ReadsAsWindowsProfileFunctionsDo) {
    const ReadCase &c = GetParam();
    const ProfileCharset charset(c.charset);
    EXPECT_EQ(ReadIniString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                            TestFiles::fixturePath(QString::fromUtf8(c.fixture))),
              c.expected);
}

const QString absent = QStringLiteral("?");

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReadIniStringTest,
    testing::Values(ReadCase{"reading.ini", "Option", "IntervalSec", "5"},
                    // Names match without regard to case.
                    ReadCase{"reading.ini", "OPTION", "intervalsec", "5"},
                    // Blanks and tabs around names and values do not count.
                    ReadCase{"reading.ini", "Option", "Spaced Key", "spaced value"},
                    ReadCase{"reading.ini", "Blank Section", "Key",
                             "value in a section with blanks"},
                    // One pair of matching quotes goes, and only that.
                    ReadCase{"reading.ini", "Option", "Quoted", "  inside quotes  "},
                    ReadCase{"reading.ini", "Option", "Single", "single"},
                    ReadCase{"reading.ini", "Option", "Mismatched", "\"open'"},
                    ReadCase{"reading.ini", "Option", "Lonely", "\""},
                    ReadCase{"reading.ini", "Option", "Inner", "a \"b\" c"},
                    ReadCase{"reading.ini", "Option", "Twice", "\"x\""},
                    // An empty value is there; a missing key is not.
                    ReadCase{"reading.ini", "Option", "Empty", ""},
                    ReadCase{"reading.ini", "Option", "Blank", ""},
                    ReadCase{"reading.ini", "Option", "Missing", absent},
                    // A stored "?" cannot be told from a missing key.
                    ReadCase{"reading.ini", "Option", "Question", absent},
                    ReadCase{"reading.ini", "Option", "Semicolon", "a;b ; still the value"},
                    ReadCase{"reading.ini", "Option", "Equals", "a=b"},
                    ReadCase{"reading.ini", "Option", "NoEquals line", absent},
                    ReadCase{"reading.ini", "Option", "; Commented", absent},
                    ReadCase{"reading.ini", "Option", "Long", QString(255, u'x')},
                    // Lines before the first section are in no section at all.
                    ReadCase{"reading.ini", "", "Before", absent},
                    ReadCase{"reading.ini", "Other", "IntervalSec", absent},
                    ReadCase{"no-such-file.ini", "Option", "IntervalSec", absent},
                    ReadCase{"lf_only.ini", "Option", "IntervalSec", "7"},
                    ReadCase{"lf_only.ini", "Option", "HowToExit", "2"},
                    ReadCase{"cr_only.ini", "Option", "IntervalSec", "8"},
                    ReadCase{"cr_only.ini", "Option", "HowToExit", "3"},
                    // A section in two parts is one section; the first of two keys counts.
                    ReadCase{"duplicates.ini", "Option", "IntervalSec", "1"},
                    ReadCase{"duplicates.ini", "Option", "CountDownSec", "30"},
                    ReadCase{"duplicates.ini", "MainWindow", "PosLeft", "100"},
                    // 255 bytes: "a" and 84 three-byte characters leave 2 bytes, too few
                    // for the 85th; 127 two-byte Shift_JIS characters leave 1 byte.
                    ReadCase{"cut_utf8.ini", "Text", "Japanese", u'a' + QString(84, u'日')},
                    ReadCase{"cut_cp932.ini", "Text", "Japanese", QString(127, u'日'), "CP932"},
                    ReadCase{"cut_cp932.ini", "Text", "After", QStringLiteral("本"), "CP932"}));

} // namespace
