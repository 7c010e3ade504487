// SPDX-License-Identifier: GPL-3.0-or-later
#include "LargeProfile.h"

#include <QStringBuilder>

namespace {

constexpr int sectionCount = 400;
constexpr int keysPerSection = 10;
// Where the two sections of Zelk itself sit among the others, so that a save
// has bytes to keep on both sides of each change.
constexpr int mainWindowAt = 150;
constexpr int optionAt = 300;

QByteArray otherSection(int index) {
    QByteArray section = "[Section" + QByteArray::number(index) + "]\r\n";
    // Every seventh section ends its lines in LF only, as an editor might.
    const QByteArray lineEnd = index % 7 == 0 ? "\n" : "\r\n";
    section += "; kept as it is by every save of Zelk" + lineEnd;
    for (int key = 0; key < keysPerSection; ++key)
        section += "Key" + QByteArray::number(key) + "=value " + QByteArray::number(index * key) +
                   " 設定値 of section " + QByteArray::number(index) + lineEnd;
    return section + lineEnd;
}

} // namespace

namespace LargeProfile {

// MainWindow holds one of its keys and Option two of its six, so a save both
// replaces values and adds keys.
QByteArray generate() {
    QByteArray profile = "; zelk.ini shared with other programs\r\n\r\n";
    for (int index = 0; index < sectionCount; ++index) {
        if (index == mainWindowAt)
            profile += "[MainWindow]\r\nPosTop= 900\r\n\r\n";
        if (index == optionAt)
            profile += "[Option]\r\nIntervalSec= 5\r\nHowToExit= 2\r\n\r\n";
        profile += otherSection(index);
    }
    return profile;
}

} // namespace LargeProfile
