// SPDX-License-Identifier: GPL-3.0-or-later
#include "addin/MessageAddin.h"
#include "platform/files/LocalFileStore.h"

#include "AddinTestSupport.h"
#include "settings/ProfileAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <vector>

namespace {

using Cell = std::pair<int, int>; // message number, window

// The original messages of each window's section, which read "未定義" when
// absent; a later key that is absent leaves its cell empty (the built-in
// text stays), and cells beyond the sections are never loaded.
const std::map<int, int> messagesPerWindow = {{1, 4}, {2, 14}, {3, 8}};

// One fixture folder and what loading it must give: whether the file loaded, its title and the
// cells whose text is not "未定義".
struct MessageFileCase {
    const char *name;
    const char *folder;
    bool loaded;
    QString title;
    std::map<Cell, QString> messages; // loaded cells not listed read "未定義"
};

void PrintTo(const MessageFileCase &c, std::ostream *os) {
    *os << c.name;
}

// "0123456789" repeated 26 times is 260 characters, cut to 255; the longValue case expects it kept
// whole, both as the title and as msg1 of window 1.
const QString digits255 = QStringLiteral("0123456789").repeated(26).left(255);

// "none" uses the "icon" folder, which holds no zelkmsg.ini. Covered cells not listed read "未定義"
// in a loaded file and empty otherwise.
const MessageFileCase messageFileCases[] = {
    // No message file: nothing is loaded and the table stays empty.
    {"none", "icon", false, QString(), {}},
    {"empty", "empty", true, QString(), {}},
    {"partial",
     "partial",
     true,
     QStringLiteral("Partial add-in"),
     {{{1, 1}, QStringLiteral("Usage")},
      {{4, 1}, QStringLiteral("Armed")},
      {{6, 3}, QStringLiteral("Stopped")}}},
    // msg2 is empty and stays so; msg3 and the title are "?", hence missing.
    {"emptyAndAbsent", "empty-and-absent", true, QString(), {{{2, 1}, QString()}}},
    {"unreadKeys", "unread-keys", true, QString(), {}},
    {"longValue", "long-value", true, digits255, {{{1, 1}, digits255}}},
    // A UTF-8 byte-order mark does not hide the first section.
    {"utf8Mark",
     "utf8-mark",
     true,
     QStringLiteral("Marked 英語"),
     {{{1, 1}, QStringLiteral("CPU usage")}, {{2, 1}, QStringLiteral("Setup")}}},
};

class MessageFileTest : public testing::TestWithParam<MessageFileCase> {};

TEST_P(MessageFileTest, LoadsTheCoveredMessagesAndNothingElse) {
    const MessageFileCase &c = GetParam();
    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(addinFixtureFolder(c.folder));

    // The file name is the folder plus zelkmsg.ini whether the file is there or not, as the "none"
    // case shows.
    EXPECT_EQ(addin.msgFileName(),
              QString(addinFixtureFolder(c.folder) + QStringLiteral("zelkmsg.ini")));
    EXPECT_EQ(addin.msgFileLoaded(), c.loaded);
    EXPECT_EQ(addin.addinTitle(), c.title);
    // Every cell of windows 0 to Notices and numbers 0 to 30 is checked, so cells outside the
    // covered ranges must also be empty and absent.
    for (int window = 0; window <= MessageAddin::Notices; ++window) {
        for (int number = 0; number < 31; ++number) {
            const auto covered = messagesPerWindow.find(window);
            // Only windows 1 to 3, each from 1 to its last number in messagesPerWindow, count as
            // covered; number 0 and any other window never do.
            const bool read =
                covered != messagesPerWindow.end() && number >= 1 && number <= covered->second;
            const auto listed = c.messages.find({number, window});
            // Expected: the listed text, else "未定義" for a covered cell of a loaded file, else an
            // empty text.
            QString expected;
            if (listed != c.messages.end())
                expected = listed->second;
            else if (read && c.loaded)
                expected = undefinedMessage;
            EXPECT_EQ(addin.message(number, window), expected)
                << "message " << number << " of window " << window;
            // hasMessage is true exactly for listed cells and for covered cells of a loaded file,
            // so an empty listed text, such as msg2 in emptyAndAbsent, still counts as present.
            EXPECT_EQ(addin.hasMessage(number, window),
                      listed != c.messages.end() || (read && c.loaded))
                << "message " << number << " of window " << window;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MessageFileTest, testing::ValuesIn(messageFileCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MessageFileTest, CellsOutsideTheTableAreEmpty) {
    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(addinFixtureFolder("numbered"));
    // A negative or too high number, and window -1 or 4, all read empty.
    EXPECT_EQ(addin.message(-1, 1), QString());
    EXPECT_EQ(addin.message(31, 2), QString());
    EXPECT_EQ(addin.message(1, 4), QString());
    EXPECT_EQ(addin.message(1, -1), QString());
}

// The main window's and the setup dialog's sections have no last number:
// every msg<number> they hold loads, the first of two equal keys counting; a
// key that only looks like one does not.
TEST(MessageFileTest, NumbersPastTheWindowsOwnLoad) {
    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(addinFixtureFolder("beyond-thirty"));
    ASSERT_TRUE(addin.msgFileLoaded());
    // Keys past 30 in both sections, up to 1000 in the main window's, must load with their texts.
    const std::pair<Cell, const char *> given[] = {
        {{31, MessageAddin::MainWindow}, "main 31"},
        {{1000, MessageAddin::MainWindow}, "main 1000"},
        {{31, MessageAddin::SetupDialog}, "setup 31"},
        {{45, MessageAddin::SetupDialog}, "setup 45"},
        {{46, MessageAddin::SetupDialog}, "setup 46"},
    };
    for (const auto &[cell, text] : given) {
        EXPECT_TRUE(addin.hasMessage(cell.first, cell.second)) << "message " << cell.first;
        EXPECT_EQ(addin.message(cell.first, cell.second), QLatin1String(text));
    }
    // The setup section has nothing at 47, 48, 0 or -1.
    for (const int number : {47, 48, 0, -1})
        EXPECT_FALSE(addin.hasMessage(number, MessageAddin::SetupDialog)) << "message " << number;
    EXPECT_FALSE(addin.hasMessage(14, MessageAddin::Notices)) << "the notices end at 13";

    RecordingCaptionTarget dialog;
    addin.ApplyMessages(MessageAddin::SetupDialog, dialog);
    std::vector<int> applied;
    // Numbers up to 14 come from the covered range, so only the ones above it are kept; they
    // arrive in increasing order after the covered ones.
    for (const auto &[number, text] : dialog.calls) {
        if (number > 14)
            applied.push_back(number);
    }
    EXPECT_EQ(applied, (std::vector<int>{31, 45, 46}));
}

TEST(MessageFileTest, WithoutFolderLooksBesideTheProgram) {
    platform::LocalFileStore files;
    MessageAddin addin(files);
    // With no folder given, the add-in looks in AppFolder().
    addin.InitMessages();
    // The test program's folder holds no message file.
    EXPECT_EQ(addin.msgFileName(), AppFolder() + "zelkmsg.ini");
    EXPECT_FALSE(addin.msgFileLoaded());
}

TEST(MessageFileTest, FolderWithoutTrailingSlashFindsTheSameFile) {
    QString folder = addinFixtureFolder("partial");
    // Without its trailing slash the folder still gives a file name with exactly one slash before
    // zelkmsg.ini.
    folder.chop(1);
    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(folder);
    EXPECT_EQ(addin.msgFileName(),
              QString(addinFixtureFolder("partial") + QStringLiteral("zelkmsg.ini")));
    EXPECT_TRUE(addin.msgFileLoaded());
}

// A file that is there but cannot be read counts as loaded and reads like the "empty" fixture: no
// title and "未定義" in every covered cell.
void expectReadAsEmptyFile(const MessageAddin &addin) {
    EXPECT_TRUE(addin.msgFileLoaded());
    EXPECT_EQ(addin.addinTitle(), QString());
    for (const auto &[window, count] : messagesPerWindow) {
        for (int number = 1; number <= count; ++number)
            EXPECT_EQ(addin.message(number, window), undefinedMessage)
                << "message " << number << " of window " << window;
    }
}

TEST(UnreadableMessageFileTest, FolderNamedLikeTheFileReadsAsEmptyFile) {
    QTemporaryDir appFolder;
    ASSERT_TRUE(appFolder.isValid());
    // A folder called zelkmsg.ini makes the path exist while it cannot be read as a file.
    ASSERT_TRUE(QDir(appFolder.path()).mkdir(QStringLiteral("zelkmsg.ini")));

    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(QString(appFolder.path() + QLatin1Char('/')));
    expectReadAsEmptyFile(addin);
}

TEST(UnreadableMessageFileTest, FileWithoutReadPermissionReadsAsEmptyFile) {
    QTemporaryDir appFolder;
    ASSERT_TRUE(appFolder.isValid());
    const QString fileName = appFolder.filePath(QStringLiteral("zelkmsg.ini"));
    ASSERT_TRUE(
        QFile::copy(addinFixtureFolder("numbered") + QStringLiteral("zelkmsg.ini"), fileName));
    // Only the owner's write permission is left; the probe skips the test where this user can
    // still read the file.
    ASSERT_TRUE(QFile::setPermissions(fileName, QFileDevice::WriteOwner));
    QFile probe(fileName);
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "permissions do not stop this user (root) from reading";

    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(QString(appFolder.path() + QLatin1Char('/')));
    expectReadAsEmptyFile(addin);
}

} // namespace

namespace {

// The message file is in the locale's character set, as the settings file is.
class ShiftJisMessageFileTest : public testing::Test {
protected:
    // Each test reads its profile files as Shift_JIS; TearDown undoes this after each test, so
    // later tests are not affected.
    void SetUp() override { setProfileCharset("SHIFT_JIS"); }
    void TearDown() override { setProfileCharset(QByteArray()); }
};

TEST_F(ShiftJisMessageFileTest, ReadsJapaneseUnderAShiftJisLocale) {
    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(addinFixtureFolder("shift-jis"));
    ASSERT_TRUE(addin.msgFileLoaded());
    EXPECT_EQ(addin.addinTitle(), QStringLiteral("日本語表示アドイン"));
    EXPECT_EQ(addin.message(1, 1), QStringLiteral("CPU負荷"));
    EXPECT_EQ(addin.message(2, 1), QStringLiteral("ソフト設定"));
    EXPECT_EQ(addin.message(3, 2), QStringLiteral("ｷｬﾝｾﾙ"));
    EXPECT_EQ(addin.message(8, 3), QStringLiteral("再起動"));
    // The fixture lacks msg1 of the countdown section, so that covered cell reads "未定義".
    EXPECT_EQ(addin.message(1, 3), undefinedMessage);
}

// 255 bytes end in the middle of the 128th two-byte character, which is left
// out whole.
TEST_F(ShiftJisMessageFileTest, CutsALongMessageOnACharacterBoundary) {
    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(addinFixtureFolder("shift-jis"));
    // The expected 127 characters are 254 bytes.
    EXPECT_EQ(addin.message(6, 3), QStringLiteral("中").repeated(127));
}

} // namespace
