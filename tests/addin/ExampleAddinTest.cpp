// SPDX-License-Identifier: GPL-3.0-or-later
#include "addin/MessageAddin.h"
#include "platform/files/LocalFileStore.h"

#include "AddinTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString exampleFolder = QStringLiteral(ZELK_EXAMPLES_DIR "/english/");

TEST(ExampleAddinTest, SetsEveryMessageAndItsTitle) {
    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(exampleFolder);
    ASSERT_TRUE(addin.msgFileLoaded());
    EXPECT_EQ(addin.addinTitle(), QStringLiteral("English messages for Zelk"));
    for (const auto &[window, count] : {std::pair{1, 4}, {2, 20}, {3, 8}}) {
        for (int number = 1; number <= count; ++number)
            EXPECT_NE(addin.message(number, window), undefinedMessage)
                << "message " << number << " of window " << window;
    }
    EXPECT_EQ(addin.message(7, 3), QStringLiteral("shut down"));
}

// Both example files give every key of every section, so that nothing
// falls back to the built-in texts or shows as undefined.
TEST(ExampleAddinTest, BothExamplesGiveEveryKey) {
    const std::pair<int, int> sections[] = {
        {MessageAddin::MainWindow, MessageAddin::mainFormMessages},
        {MessageAddin::SetupDialog, MessageAddin::setupFormMessages},
        {MessageAddin::CountDownDialog, MessageAddin::countDownFormMessages},
        {MessageAddin::VersionDialog, MessageAddin::aboutFormMessages},
        {MessageAddin::Notices, MessageAddin::noticeMessages}};
    for (const char *example : {"english", "japanese-linux"}) {
        platform::LocalFileStore files;
        MessageAddin addin(files);
        addin.InitMessages(
            QString(QStringLiteral(ZELK_EXAMPLES_DIR "/") + QLatin1String(example) + u'/'));
        ASSERT_TRUE(addin.msgFileLoaded()) << example;
        for (const auto &[window, count] : sections) {
            for (int number = 1; number <= count; ++number) {
                EXPECT_TRUE(addin.hasMessage(number, window))
                    << example << ": message " << number << " of window " << window;
                EXPECT_NE(addin.message(number, window), undefinedMessage)
                    << example << ": message " << number << " of window " << window;
            }
        }
    }
}

// ASCII reads the same under any locale's character set.
TEST(ExampleAddinTest, IsPlainAscii) {
    QFile file(exampleFolder + QStringLiteral("zelkmsg.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80) << "byte " << i;
}

} // namespace
