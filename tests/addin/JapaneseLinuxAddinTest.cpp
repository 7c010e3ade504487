// SPDX-License-Identifier: GPL-3.0-or-later
#include "addin/MessageAddin.h"
#include "core/ActivityConditionRows.h"
#include "platform/files/LocalFileStore.h"

#include "AddinTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The built-in texts, by window (1 main, 2 setup, 3 countdown) and number.
struct BuiltIn {
    int window;
    int number;
    const char *text;
};

// The example file must give these texts with each "Windows" replaced by "システム"; texts without it
// must match as they stand.
const BuiltIn builtInTexts[] = {
    {1, 1, "CPU使用率"},
    {1, 2, "設定"},
    {1, 3, "予約開始待"},
    {1, 4, "終了予約中"},
    {2, 1, "設定"},
    {2, 2, "OK"},
    {2, 3, "ｷｬﾝｾﾙ"},
    {2, 4, "CPU使用率監視"},
    {2, 5, "監視間隔"},
    {2, 6, "Windows終了方法"},
    {2, 7, "Windowsを終了"},
    {2, 8, "再起動"},
    {2, 9, "他アプリに終了を通知しない"},
    {2, 10, "Windows終了条件"},
    {2, 11, "使用率しきい値"},
    {2, 12, "継続秒数"},
    {2, 13, "終了時カウントダウン"},
    {2, 14, "カウントダウン秒数"},
    {2, 15, "次の間は終了を待つ"},
    {2, 16, "ネットワーク"},
    {2, 17, "ディスク"},
    {2, 18, "アプリの停止抑制"},
    {2, 19, "リモートログイン"},
    {2, 20, "キーボード・マウス操作"},
    {3, 1, "カウントダウン"},
    {3, 2, "あと"},
    {3, 3, "秒で"},
    {3, 4, "します"},
    {3, 5, "中止"},
    {3, 6, "中止しました"},
    {3, 7, "Windowsを終了"},
    {3, 8, "再起動"},
};

// The file is UTF-8, which the tests' locale reads.
TEST(JapaneseLinuxAddinTest, IsTheBuiltInTextsSayingSystemForWindows) {
    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(QStringLiteral(ZELK_EXAMPLES_DIR "/japanese-linux/"));
    ASSERT_TRUE(addin.msgFileLoaded());
    EXPECT_EQ(addin.addinTitle(), QStringLiteral("Linux向け日本語メッセージ"));
    for (const BuiltIn &builtIn : builtInTexts) {
        // For example {2, 6, "Windows終了方法"} expects "システム終了方法".
        const QString expected =
            QString::fromUtf8(builtIn.text)
                .replace(QStringLiteral("Windows"), QStringLiteral("システム"));
        EXPECT_EQ(addin.message(builtIn.number, builtIn.window), expected)
            << "message " << builtIn.number << " of window " << builtIn.window;
    }
}

// Each activity condition's texts there are those of its row.
TEST(JapaneseLinuxAddinTest, GivesTheRowsBuiltInTexts) {
    platform::LocalFileStore files;
    MessageAddin addin(files);
    addin.InitMessages(QStringLiteral(ZELK_EXAMPLES_DIR "/japanese-linux/"));
    // Maps a row's section name back to a window id by trying every id from MainWindow to Notices;
    // an unknown section gives 0.
    const auto windowOf = [](const QString &section) {
        for (int window = MessageAddin::MainWindow; window <= MessageAddin::Notices; ++window) {
            if (MessageAddin::sectionName(window) == section)
                return window;
        }
        return 0;
    };
    for (const ActivityConditionRow &row : ActivityConditionRows::all()) {
        for (const ActivityConditionRow::Message &message :
             {row.caption, row.unit, row.holds, row.unknown}) {
            // Number 0 marks a message this row does not have, so it is skipped.
            if (message.number == 0)
                continue;
            // The failure names the row, the section and the number, so the missing key can be
            // found in the file.
            EXPECT_EQ(addin.message(message.number, windowOf(message.section)), message.builtIn)
                << row.name.toStdString() << ": " << message.section.toStdString() << " msg"
                << message.number;
        }
    }
}

} // namespace
