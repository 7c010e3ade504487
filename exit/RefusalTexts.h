// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The words of the notices that tell why a request to end the session came
// to nothing: the built-in Japanese ones, or those of the message file. %1
// is the one who was asked ("systemd-logind"), %2 a detail; in a blocker's
// line %1 is the application, %2 its process id and %3 its reason.
struct RefusalTexts {
    QString refusedHeading = QStringLiteral("終了できませんでした");
    QString noAnswerHeading = QStringLiteral("終了の要求に応答がありませんでした");
    QString blockedBy = QStringLiteral("次のアプリケーションが終了を止めています:");
    QString blocker = QStringLiteral("・%1 (PID %2): %3");
    QString noAnswerMaybeSent =
        QStringLiteral("%1 から時間内に返事がありませんでした。要求は届いているかもしれず、"
                       "システムがあとで実行することがあります。");
    QString noAnswerNotSent =
        QStringLiteral("%1 から時間内に返事がありませんでした。終了の要求は送っていません。");
    QString sessionWentOn =
        QStringLiteral("%1 は受け付けましたが、セッションは続いています。アプリケーションが"
                       "止めたか、ログアウトが取り消されました。");
    QString needsPassword =
        QStringLiteral("管理者のパスワードが要るため、許可されませんでした (%1)。Zelk "
                       "はパスワードを尋ねません。");
    QString notAllowed = QStringLiteral("このユーザーには許可されていません (%1)。");
    QString notRunning = QStringLiteral("%1 が動いていません。");
    QString unreachable = QStringLiteral("%1 につながりませんでした: %2");
    QString refused = QStringLiteral("%1 が断りました。");
    QString refusedBecause = QStringLiteral("%1 が断りました: %2");

    bool operator==(const RefusalTexts &) const = default;
};
