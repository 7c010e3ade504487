// SPDX-License-Identifier: GPL-3.0-or-later
#include "addin/MessageAddin.h"

#include "AddinTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString exampleFolder = QStringLiteral(ZELK_EXAMPLES_DIR "/english/");

TEST(ExampleAddinTest, SetsEveryMessageAndItsTitle) {
    MessageAddin addin;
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

// ASCII reads the same under any locale's character set.
TEST(ExampleAddinTest, IsPlainAscii) {
    QFile file(exampleFolder + QStringLiteral("zelkmsg.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80) << "byte " << i;
}

} // namespace
