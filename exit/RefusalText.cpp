// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/RefusalText.h"

#include <QStringList>

using platform::ExitBlocker;
using platform::ExitOutcome;

namespace RefusalText {

namespace {

// "the GNOME session manager" reads as "GNOME session manager" inside a
// Japanese sentence.
QString nameOf(const QString &provider) {
    return provider.startsWith(QLatin1String("the ")) ? provider.mid(4) : provider;
}

bool isOneOf(const QString &errorName, std::initializer_list<const char *> names) {
    for (const char *name : names) {
        if (errorName == QLatin1String(name)) {
            return true;
        }
    }
    return false;
}

QString blockedBy(const QList<ExitBlocker> &blockers) {
    QStringList lines{QStringLiteral("次のアプリケーションが終了を止めています:")};
    for (const ExitBlocker &blocker : blockers) {
        lines << QStringLiteral("・%1 (PID %2): %3")
                     .arg(blocker.who)
                     .arg(blocker.pid)
                     .arg(blocker.why);
    }
    return lines.join(QLatin1Char('\n'));
}

QString noAnswer(const ExitOutcome &answer) {
    const QString who = nameOf(answer.provider);
    if (answer.requestSent) {
        return QStringLiteral("%1 から時間内に返事がありませんでした。要求は届いているかもしれず、"
                              "システムがあとで実行することがあります。")
            .arg(who);
    }
    return QStringLiteral("%1 から時間内に返事がありませんでした。終了の要求は送っていません。")
        .arg(who);
}

QString refused(const ExitOutcome &answer) {
    const QString who = nameOf(answer.provider);
    if (!answer.blockers.isEmpty()) {
        return blockedBy(answer.blockers);
    }
    if (answer.sessionWentOn) {
        return QStringLiteral("%1 は受け付けましたが、セッションは続いています。アプリケーションが"
                              "止めたか、ログアウトが取り消されました。")
            .arg(who);
    }
    const QString &error = answer.errorName;
    if (error == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired")) {
        return QStringLiteral("管理者のパスワードが要るため、許可されませんでした (%1)。Zelk "
                              "はパスワードを尋ねません。")
            .arg(who);
    }
    if (isOneOf(error, {"org.freedesktop.DBus.Error.AccessDenied",
                        "org.freedesktop.PolicyKit1.Error.NotAuthorized",
                        "org.freedesktop.DBus.Error.AuthFailed"})) {
        return QStringLiteral("このユーザーには許可されていません (%1)。").arg(who);
    }
    if (isOneOf(error, {"org.freedesktop.DBus.Error.ServiceUnknown",
                        "org.freedesktop.DBus.Error.NameHasNoOwner"})) {
        return QStringLiteral("%1 が動いていません。").arg(who);
    }
    // Anything else as it came, without the name of who said it twice.
    QString detail = answer.reason;
    const QString prefix = answer.provider + QLatin1String(": ");
    if (detail.startsWith(prefix)) {
        detail = detail.mid(prefix.size());
    }
    if (answer.provider.endsWith(QLatin1String(" bus"))) {
        return QStringLiteral("%1 につながりませんでした: %2").arg(who, detail);
    }
    if (detail.isEmpty()) {
        return QStringLiteral("%1 が断りました。").arg(who);
    }
    return QStringLiteral("%1 が断りました: %2").arg(who, detail);
}

} // namespace

QString heading(const ExitOutcome &answer) {
    return answer.kind == ExitOutcome::Kind::NoAnswer
               ? QStringLiteral("終了の要求に応答がありませんでした")
               : QStringLiteral("終了できませんでした");
}

QString explain(const ExitOutcome &answer) {
    switch (answer.kind) {
    case ExitOutcome::Kind::NoAnswer:
        return noAnswer(answer);
    case ExitOutcome::Kind::Refused:
        return refused(answer);
    case ExitOutcome::Kind::Accepted:
    case ExitOutcome::Kind::SessionEnding:
        break;
    }
    return QString();
}

} // namespace RefusalText
