// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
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

    // What a traffic condition says before it can compare, and when it
    // cannot be read; %1 is its own word (ConditionWords::holds).
    QString trafficFirstReading = QStringLiteral("%1: 計測を開始しました");
    QString trafficUnreadable = QStringLiteral("%1: 読めません");

    // What each condition says when it holds the count, and when it cannot
    // be read: the words of its row in ActivityConditionRows.
    struct ConditionWords {
        QString holds;
        QString unknown;
        bool operator==(const ConditionWords &) const = default;
    };
    // By the condition's name; built in from the rows.
    QHash<QString, ConditionWords> conditions = builtInConditionWords();

    // The words of the condition of that name; empty ones for a name
    // without a row.
    const ConditionWords &of(const QString &name) const;

    static QHash<QString, ConditionWords> builtInConditionWords();

    bool operator==(const ActivityTexts &) const = default;
};
