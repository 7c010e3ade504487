// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProfileCharset.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// A test on one scratch profile file in a folder of its own, read and written
// in UTF-8 whatever the machine's locale.
class ProfileFileTest : public testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("profile.ini")); }
    // Writes the file with this content and returns its path.
    QString file(const QByteArray &content) { return TestFiles::write(path(), content); }
    QByteArray content() const { return TestFiles::readAll(path()); }

    QTemporaryDir m_dir;
    ProfileCharset m_charset{"UTF-8"};
};
