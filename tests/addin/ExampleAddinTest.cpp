// SPDX-License-Identifier: GPL-3.0-or-later
#include "addin/MessageAddin.h"
#include "core/ActivityConditionRows.h"
#include "platform/files/LocalFileStore.h"

#include "AddinTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The English example's folder, with the trailing slash that the fixture folders also end in.
const QString exampleFolder = QStringLiteral(ZELK_EXAMPLES_DIR "/english/");

TEST(ExampleAddinTest, SetsEveryMessageAndItsTitle) {
    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(exampleFolder);
    ASSERT_TRUE(addin.msgFileLoaded());
    EXPECT_EQ(addin.addinTitle(), QStringLiteral("English messages for Zelk"));
    // Windows 1, 2 and 3 are checked up to 4, 20 and 8 messages; each must differ from "未定義", the
    // text a missing covered key reads as.
    for (const auto &[window, count] : {std::pair{1, 4}, {2, 20}, {3, 8}}) {
        for (int number = 1; number <= count; ++number)
            EXPECT_NE(addin.message(number, window), undefinedMessage)
                << "message " << number << " of window " << window;
    }
    // A spot check that the file holds the English words themselves, not just any text.
    EXPECT_EQ(addin.message(7, 3), QStringLiteral("shut down"));
}

// The last message number of a section: that of the windows' own texts, or
// a higher one that a row of the activity conditions takes.
int lastNumber(int window, int windowsOwnLast) {
    // Starts from the window's own last number and raises it to the highest number that a row's
    // message takes in this window's section; number 0 marks a message a row does not have.
    int last = windowsOwnLast;
    for (const ActivityConditionRow &row : ActivityConditionRows::all()) {
        for (const ActivityConditionRow::Message &message :
             {row.caption, row.unit, row.holds, row.unknown}) {
            if (message.number > 0 && message.section == MessageAddin::sectionName(window))
                last = std::max(last, message.number);
        }
    }
    return last;
}

// Both example files give every key of every section, so that nothing
// falls back to the built-in texts or shows as undefined.
TEST(ExampleAddinTest, BothExamplesGiveEveryKey) {
    // If a row put its caption at msg35 of the setup section, that section would be checked from 1
    // to 35 instead of 30.
    const std::pair<int, int> sections[] = {
        {MessageAddin::MainWindow, lastNumber(MessageAddin::MainWindow, 30)},
        {MessageAddin::SetupDialog, lastNumber(MessageAddin::SetupDialog, 30)},
        {MessageAddin::CountDownDialog, lastNumber(MessageAddin::CountDownDialog, 17)},
        {MessageAddin::VersionDialog, lastNumber(MessageAddin::VersionDialog, 1)},
        {MessageAddin::Notices, lastNumber(MessageAddin::Notices, 13)}};
    for (const char *example : {"english", "japanese-linux"}) {
        // Each example gets its own store and add-in, so no text carries over from the other file.
        platform::LocalFileStore files;
        MessageAddin addin(files);
        addin.InitMessages(
            QString(QStringLiteral(ZELK_EXAMPLES_DIR "/") + QLatin1String(example) + u'/'));
        ASSERT_TRUE(addin.msgFileLoaded()) << example;
        for (const auto &[window, count] : sections) {
            for (int number = 1; number <= count; ++number) {
                // hasMessage proves that the key is present, and the next check proves that its
                // text is not the fallback "未定義".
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
    // The first byte at or above 0x80 stops the test and names its offset.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80) << "byte " << i;
}

} // namespace
