// SPDX-License-Identifier: GPL-3.0-or-later
// zelkmsg.ini that is huge or binary: the start-up reads it in bounded time
// (the ctest timeout) without a crash, every message within 255 bytes, and
// never changes it.
//
// The defined behaviour:
// - Up to 4 MiB the file is read as a profile file, whatever bytes it holds:
//   a NUL ends a message, bytes that are no text in the character set become
//   "?", messages are cut to 255 bytes.
// - A larger file counts as present but unreadable: the add-in is loaded and
//   every message reads "未定義", the add-in title empty.
#include "GeneratedContent.h"
#include "ProfileCharset.h"
#include "SanitizerBuild.h"
#include "TestFiles.h"
#include "addin/CaptionTarget.h"
#include "addin/MessageAddin.h"
#include "platform/files/LocalFileStore.h"
#include "settings/ProfileAccess.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

using GeneratedContent::noise;
using GeneratedContent::repeatedTo;

const QString undefinedMessage = QStringLiteral("未定義");

// Every caption a window receives, checked against the byte limit.
class LimitCheckingWindow : public CaptionTarget {
public:
    void applyCaption(int messageNumber, const QString &text) override {
        EXPECT_LE(text.toUtf8().size(), 255) << "message " << messageNumber;
        captions[messageNumber] = text;
    }
    std::map<int, QString> captions;
};

struct HugeMessageCase {
    const char *name;
    std::function<QByteArray()> content;
    QString mainFormMsg1; // what the frame of the main window shows
};

void PrintTo(const HugeMessageCase &hugeCase, std::ostream *out) {
    *out << hugeCase.name;
}

class HugeMessageFile : public testing::TestWithParam<HugeMessageCase> {
protected:
    MessageAddin loadFile(const QByteArray &content) {
        TestFiles::write(m_dir.filePath(u"zelkmsg.ini"_s), content);
        MessageAddin addin(m_files);
        addin.InitMessages(m_dir.path());
        return addin;
    }

    platform::LocalFileStore m_files;
    QTemporaryDir m_dir;
    ProfileCharset m_charset{"UTF-8"};
};

TEST_P(HugeMessageFile, LoadsWithinTheLimitsAndStaysAsItWas) {
    const QByteArray content = GetParam().content();
    MessageAddin addin = loadFile(content);
    EXPECT_TRUE(addin.msgFileLoaded());
    EXPECT_EQ(addin.message(1, MessageAddin::MainWindow), GetParam().mainFormMsg1);
    for (int id = MessageAddin::MainWindow; id <= MessageAddin::VersionDialog; ++id) {
        LimitCheckingWindow window;
        addin.ApplyMessages(id, window);
    }
    EXPECT_LE(addin.cancelMessage().toUtf8().size(), 255);
    EXPECT_EQ(TestFiles::readAll(m_dir.filePath(u"zelkmsg.ini"_s)), content);
}

constexpr qsizetype contentSize = maxProfileFileBytes / SanitizerBuild::sizeDivisor;
const QByteArray mainForm = "[MainForm]\r\n";

INSTANTIATE_TEST_SUITE_P(
    Contents, HugeMessageFile,
    testing::Values(
        HugeMessageCase{"OneLineWithoutEnd", [] { return QByteArray(contentSize, 'x'); },
                        undefinedMessage},
        HugeMessageCase{"OnlyLineEnds", [] { return repeatedTo("\n", contentSize); },
                        undefinedMessage},
        HugeMessageCase{"OnlyHeaders", [] { return repeatedTo("[MainForm]\n", contentSize); },
                        undefinedMessage},
        HugeMessageCase{
            "AHugeMessage",
            []() -> QByteArray { return mainForm + "msg1=" + QByteArray(contentSize - 32, 'M'); },
            QString(255, u'M')},
        HugeMessageCase{
            "ACutInTheMiddleOfACharacter",
            []() -> QByteArray { return mainForm + "msg1=x" + repeatedTo("使", 3 * 100); },
            u'x' + QString(84, u'使')},
        HugeMessageCase{"NoiseAroundTheSection",
                        []() -> QByteArray {
                            return noise(contentSize / 2, 1) + "\r\n" + mainForm +
                                   QByteArrayLiteral("msg1=CPU\0hidden\r\nmsg2=\xff\xfeok\r\n") +
                                   noise(contentSize / 2 - 64, 2);
                        },
                        QStringLiteral("CPU")},
        HugeMessageCase{"NoiseOnly", [] { return noise(contentSize, 3); }, undefinedMessage},
        // One byte over the limit: there, but not read.
        HugeMessageCase{"OverTheLimit",
                        []() -> QByteArray {
                            return mainForm + "msg1=CPU\r\n" + QByteArray(maxProfileFileBytes, ';');
                        },
                        undefinedMessage}),
    [](const testing::TestParamInfo<HugeMessageCase> &info) {
        return std::string(info.param.name);
    });

TEST_F(HugeMessageFile, InvalidBytesBecomeQuestionMarks) {
    MessageAddin addin = loadFile(mainForm + "msg1=\xff\xfeok\r\n");
    EXPECT_EQ(addin.message(1, MessageAddin::MainWindow), QStringLiteral("??ok"));
}

} // namespace
