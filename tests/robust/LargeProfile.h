// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// A settings file as a user who keeps other programs' sections in zelk.ini
// might have it: hundreds of sections around MainWindow and Option, comments,
// Japanese text, mixed line ends. About 200 KB.
namespace LargeProfile {

QByteArray generate();

} // namespace LargeProfile
