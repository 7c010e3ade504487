// SPDX-License-Identifier: GPL-3.0-or-later
// The application folder: where zelk.ini, zelkmsg.ini and zelk.ico live.
#include "settings/ProfileAccess.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>

using platform::FilePath;

namespace {

// withTrailingSlash adds a slash only where the path lacks one, so the root "/" and a path already
// ending in "/" come back unchanged.
TEST(AppFolder, EndsInExactlyOneSlash) {
    EXPECT_EQ(FilePath("/opt/zelk").withTrailingSlash(), "/opt/zelk/");
    EXPECT_EQ(FilePath("/").withTrailingSlash(), "/");
    EXPECT_EQ(FilePath("/opt/zelk/").withTrailingSlash(), "/opt/zelk/");
}

// /proc/self/exe is the Linux link to the running binary. Canonicalising it resolves every link,
// so AppFolder must give the real folder plus one slash.
TEST(AppFolder, IsTheFolderOfTheRunningExecutable) {
    const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(AppFolder(),
              QString(QString::fromStdString(executable.parent_path().string()) + u'/'));
}

} // namespace
