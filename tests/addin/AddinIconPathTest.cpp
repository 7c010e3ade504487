#include "addin/MessageAddin.h"

#include "AddinTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(AddinIconPathTest, NamesTheIconFileWhenItExists) {
    EXPECT_EQ(MessageAddin::addinIconPath(addinFixtureFolder("icon")),
              addinFixtureFolder("icon") + QStringLiteral("zelk.ico"));
}

TEST(AddinIconPathTest, IsEmptyWithoutTheIconFile) {
    // A message file alone does not bring an icon.
    EXPECT_EQ(MessageAddin::addinIconPath(addinFixtureFolder("numbered")), QString());
}

} // namespace
