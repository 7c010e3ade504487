// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The words the activity conditions and the status line put before people:
// the built-in Japanese ones, or those of the message file, which the
// windows fill in once when it loads. %1, %2 are the places of the values
// (FormatText). The system log keeps its own English lines.
struct ActivityTexts {
    // The status line: what holds the count and how many more things do; no
    // reading yet; idle and not armed; idle seconds against the goal.
    QString holdingMore = QStringLiteral("%1 ほか%2件");
    QString waitingForReading = QStringLiteral("計測待ち");
    QString idle = QStringLiteral("低負荷");
    QString idleCount = QStringLiteral("低負荷 %1/%2 秒");
    QString readingsLate = QStringLiteral("計測が間に合いません");

    // What each condition says when it holds the count.
    QString processorUnreadable = QStringLiteral("CPU使用率を読めません");
    QString processorsWorth = QStringLiteral("CPU 合計 %1 コア分");
    QString network = QStringLiteral("ネットワーク");
    QString disk = QStringLiteral("ディスク");
    QString trafficFirstReading = QStringLiteral("%1: 計測を開始しました");
    QString trafficUnreadable = QStringLiteral("%1: 読めません");
    QString applicationLock = QStringLiteral("アプリが停止を抑制中: %1");
    QString applicationLocksUnknown = QStringLiteral("アプリの停止抑制を確認できません");
    QString remoteLogin = QStringLiteral("リモートログイン: %1");
    QString remoteLoginsUnknown = QStringLiteral("ログインを確認できません");
    QString userInput = QStringLiteral("キーボード・マウス操作");
    QString userInputUnknown = QStringLiteral("キーボード・マウス操作を確認できません");

    bool operator==(const ActivityTexts &) const = default;
};
