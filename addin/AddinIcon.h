// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FilePath.h"

#include <QIcon>

class SettingsHome;

namespace platform {
class FileStore;
}

// The add-in icon, zelk.ico beside the add-in messages, made into a window
// icon with every image the file holds (an .ico usually carries several
// sizes).
class AddinIcon {
public:
    // files: where the icon file is read.
    explicit AddinIcon(const platform::FileStore &files);

    // The icon of the add-in files home holds; an empty icon when there is
    // none, or, after a line in the diagnostics that says why, when the file
    // that is there does not show.
    QIcon load(const SettingsHome &home) const;

private:
    // An empty icon when the file holds no picture Qt can read, and why.
    QIcon decode(const platform::FilePath &path, QString &whyNot) const;

    const platform::FileStore &m_files;
};
