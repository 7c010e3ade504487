// SPDX-License-Identifier: GPL-3.0-or-later
#include "addin/MessageAddin.h"

#include "AddinTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The "icon" fixture holds zelk.ico, so the result is the folder as given, trailing slash
// included, followed by the file name.
TEST(AddinIconPathTest, NamesTheIconFileWhenItExists) {
    EXPECT_EQ(MessageAddin::addinIconPath(addinFixtureFolder("icon")),
              QString(addinFixtureFolder("icon") + QStringLiteral("zelk.ico")));
}

// chop(1) drops the trailing slash; the expected path shows that addinIconPath puts exactly one
// slash back before the name.
TEST(AddinIconPathTest, TakesTheFolderWithOrWithoutTrailingSlash) {
    QString folder = addinFixtureFolder("icon");
    folder.chop(1);
    EXPECT_EQ(MessageAddin::addinIconPath(folder), QString(folder + QStringLiteral("/zelk.ico")));
}

TEST(AddinIconPathTest, IsEmptyWithoutTheIconFile) {
    // A message file alone does not bring an icon.
    EXPECT_EQ(MessageAddin::addinIconPath(addinFixtureFolder("numbered")), QString());
}

} // namespace
