// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/ProfileAccess.h"

#include <QByteArray>

// Runs the profile functions in one character set for the life of the object.
class ProfileCharset {
public:
    explicit ProfileCharset(const QByteArray &charset) { setProfileCharset(charset); }
    ~ProfileCharset() { setProfileCharset({}); }
    ProfileCharset(const ProfileCharset &) = delete;
    ProfileCharset &operator=(const ProfileCharset &) = delete;
};
