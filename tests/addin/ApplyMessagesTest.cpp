// SPDX-License-Identifier: GPL-3.0-or-later
#include "addin/MessageAddin.h"
#include "platform/files/LocalFileStore.h"

#include "AddinTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Calls = std::vector<RecordingCaptionTarget::Call>;

// The run-time texts that ApplyMessages may set besides the captions.
struct RunTimeTexts {
    // Read after ApplyMessages and compared as a whole, so a text set by the wrong window, or one
    // left unset, shows in the failure.
    QString rsvIdle, rsvArmed, cancel, toDoShutdown, toDoReboot;

    static RunTimeTexts of(const MessageAddin &addin) {
        return {addin.rsvIdleCaption(), addin.rsvArmedCaption(), addin.cancelMessage(),
                addin.toDoShutdownText(), addin.toDoRebootText()};
    }
    // The defaulted comparison lets one EXPECT_EQ check all five texts; the PrintTo below prints
    // them separated by "|" when they differ.
    bool operator==(const RunTimeTexts &) const = default;
};

void PrintTo(const RunTimeTexts &t, std::ostream *os) {
    *os << '{' << t.rsvIdle.toStdString() << '|' << t.rsvArmed.toStdString() << '|'
        << t.cancel.toStdString() << '|' << t.toDoShutdown.toStdString() << '|'
        << t.toDoReboot.toStdString() << '}';
}

// The "numbered" fixture's texts read "<prefix> <number>"; numberedCalls("main", 2), for example,
// gives {1, "main 1"} and {2, "main 2"}.
Calls numberedCalls(const char *prefix, int count) {
    Calls calls;
    for (int number = 1; number <= count; ++number)
        calls.emplace_back(number, QStringLiteral("%1 %2").arg(QLatin1String(prefix)).arg(number));
    return calls;
}

struct ApplyCase {
    const char *name;
    int id;
    Calls calls;
    RunTimeTexts texts;
};

void PrintTo(const ApplyCase &c, std::ostream *os) {
    *os << c.name;
}

// The main window sends captions 1 and 2 and keeps 3 and 4 as the reserve button's texts; the
// countdown sends 1 to 5 and keeps 6 to 8 as the cancel notice and the two to-do texts. The setup
// dialog sends 20 and sets none, and ids 0, 5 and -1 send and set nothing.
const ApplyCase applyCases[] = {
    {"mainWindow",
     MessageAddin::MainWindow,
     numberedCalls("main", 2),
     {QStringLiteral("main 3"), QStringLiteral("main 4"), {}, {}, {}}},
    {"setupDialog", MessageAddin::SetupDialog, numberedCalls("setup", 20), {}},
    {"countDownDialog",
     MessageAddin::CountDownDialog,
     numberedCalls("countdown", 5),
     {{},
      {},
      QStringLiteral("countdown 6"),
      QStringLiteral("countdown 7"),
      QStringLiteral("countdown 8")}},
    {"versionDialog", MessageAddin::VersionDialog, {{1, QStringLiteral("title")}}, {}},
    {"idZero", 0, {}, {}},
    {"idFive", 5, {}, {}},
    {"negativeId", -1, {}, {}},
};

class ApplyMessagesTest : public testing::TestWithParam<ApplyCase> {
protected:
    // Each test gets a fresh add-in; the assertion stops it at once when the fixture does not
    // load, so an empty result below is not taken for a wrong one.
    void SetUp() override {
        addin.InitMessages(addinFixtureFolder("numbered"));
        ASSERT_TRUE(addin.msgFileLoaded());
    }

    platform::LocalFileStore files;
    // addin keeps a reference to files, which is declared first and so is constructed before addin
    // and destroyed after it.
    MessageAddin addin{files};
};

TEST_P(ApplyMessagesTest, SendsItsWindowTheCaptionsInOrder) {
    const ApplyCase &c = GetParam();
    RecordingCaptionTarget window;
    addin.ApplyMessages(c.id, window);
    EXPECT_EQ(window.calls, c.calls);
    EXPECT_EQ(RunTimeTexts::of(addin), c.texts);
}

// Dialogs are loaded anew at each opening and apply the messages each time.
TEST_P(ApplyMessagesTest, AppliedAgainGivesTheSameTexts) {
    const ApplyCase &c = GetParam();
    RecordingCaptionTarget first, second;
    addin.ApplyMessages(c.id, first);
    // The second call must give the same captions, and the run-time texts must not be changed by
    // running it twice.
    addin.ApplyMessages(c.id, second);
    EXPECT_EQ(second.calls, c.calls);
    EXPECT_EQ(RunTimeTexts::of(addin), c.texts);
}

INSTANTIATE_TEST_SUITE_P(WindowIds, ApplyMessagesTest, testing::ValuesIn(applyCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The file is read once at start-up; a later change waits for the next start.
TEST(ApplyMessagesFileTest, UsesTheTextsReadAtStartUp) {
    // A temporary folder lets the file be swapped after loading without touching the fixtures.
    QTemporaryDir appFolder;
    ASSERT_TRUE(appFolder.isValid());
    const QString fileName = appFolder.filePath(QStringLiteral("zelkmsg.ini"));
    ASSERT_TRUE(
        QFile::copy(addinFixtureFolder("numbered") + QStringLiteral("zelkmsg.ini"), fileName));
    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(QString(appFolder.path() + QLatin1Char('/')));

    // The file is replaced by the "partial" one after InitMessages, yet the setup dialog still
    // gets the twenty "numbered" texts.
    ASSERT_TRUE(QFile::remove(fileName));
    ASSERT_TRUE(
        QFile::copy(addinFixtureFolder("partial") + QStringLiteral("zelkmsg.ini"), fileName));
    RecordingCaptionTarget setup;
    addin.ApplyMessages(MessageAddin::SetupDialog, setup);
    EXPECT_EQ(setup.calls, numberedCalls("setup", 20));
}

// With an empty message file the reserve button shows "未定義" armed and not
// armed, and so does the cancel notice; the add-in line is empty.
TEST(ApplyMessagesFileTest, EmptyFileGivesUndefinedRunTimeTexts) {
    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(addinFixtureFolder("empty"));
    RecordingCaptionTarget main, countDown, version;
    addin.ApplyMessages(MessageAddin::MainWindow, main);
    addin.ApplyMessages(MessageAddin::CountDownDialog, countDown);
    addin.ApplyMessages(MessageAddin::VersionDialog, version);

    EXPECT_EQ(RunTimeTexts::of(addin),
              (RunTimeTexts{undefinedMessage, undefinedMessage, undefinedMessage, undefinedMessage,
                            undefinedMessage}));
    EXPECT_EQ(main.calls, (Calls{{1, undefinedMessage}, {2, undefinedMessage}}));
    // Unlike the numbered messages, the version dialog's one caption falls back to an empty text
    // rather than to "未定義".
    EXPECT_EQ(version.calls, (Calls{{1, QString()}}));
}

} // namespace
