// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/RefusalText.h"

#include "core/FormatText.h"

#include <QStringList>

using platform::ExitBlocker;
using platform::ExitOutcome;

namespace RefusalText {

namespace {

// "the GNOME session manager" reads as "GNOME session manager" inside a
// Japanese sentence.
QString nameOf(const QString &provider) {
    // Drops only a leading "the " (four characters), e.g. "the session bus" becomes "session bus";
    // other names pass unchanged.
    return provider.startsWith(QLatin1String("the ")) ? provider.mid(4) : provider;
}

// Exact, case-sensitive comparison with each name; an empty list gives false.
bool isOneOf(const QString &errorName, std::initializer_list<const char *> names) {
    for (const char *name : names) {
        if (errorName == QLatin1String(name)) {
            return true;
        }
    }
    return false;
}

// The blockedBy line comes first, then one line per application with name, process id and reason
// as %1, %2 and %3; an empty list leaves the first line alone.
QString blockedBy(const QList<ExitBlocker> &blockers, const RefusalTexts &texts) {
    QStringList lines{texts.blockedBy};
    for (const ExitBlocker &blocker : blockers) {
        lines << FormatText::fill(texts.blocker,
                                  {blocker.who, QString::number(blocker.pid), blocker.why});
    }
    return lines.join(QLatin1Char('\n'));
}

QString noAnswer(const ExitOutcome &answer, const RefusalTexts &texts) {
    const QString who = nameOf(answer.provider);
    // requestSent chooses between saying the request may still be carried out and saying nothing
    // was sent.
    return FormatText::fill(answer.requestSent ? texts.noAnswerMaybeSent : texts.noAnswerNotSent,
                            {who});
}

QString refused(const ExitOutcome &answer, const RefusalTexts &texts) {
    const QString who = nameOf(answer.provider);
    // Checks run in order and the first match wins: blockers, then a session that went on, then
    // known error names, then the raw reason.
    if (!answer.blockers.isEmpty()) {
        return blockedBy(answer.blockers, texts);
    }
    if (answer.sessionWentOn) {
        return FormatText::fill(texts.sessionWentOn, {who});
    }
    const QString &error = answer.errorName;
    if (error == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired")) {
        return FormatText::fill(texts.needsPassword, {who});
    }
    if (isOneOf(error, {"org.freedesktop.DBus.Error.AccessDenied",
                        "org.freedesktop.PolicyKit1.Error.NotAuthorized",
                        "org.freedesktop.DBus.Error.AuthFailed"})) {
        return FormatText::fill(texts.notAllowed, {who});
    }
    if (isOneOf(error, {"org.freedesktop.DBus.Error.ServiceUnknown",
                        "org.freedesktop.DBus.Error.NameHasNoOwner"})) {
        return FormatText::fill(texts.notRunning, {who});
    }
    // Anything else as it came, without the name of who said it twice.
    QString detail = answer.reason;
    // Reasons built as provider + ": " + detail lose that prefix, e.g. "systemd-logind: Access
    // denied" becomes "Access denied".
    const QString prefix = answer.provider + QLatin1String(": ");
    if (detail.startsWith(prefix)) {
        detail = detail.mid(prefix.size());
    }
    // A provider ending in " bus", such as "the system bus", is treated as a failed connection,
    // with the detail as the cause.
    if (answer.provider.endsWith(QLatin1String(" bus"))) {
        return FormatText::fill(texts.unreachable, {who, detail});
    }
    // With no detail left, the sentence stops at the refusal itself.
    if (detail.isEmpty()) {
        return FormatText::fill(texts.refused, {who});
    }
    return FormatText::fill(texts.refusedBecause, {who, detail});
}

} // namespace

QString heading(const ExitOutcome &answer, const RefusalTexts &texts) {
    // Only NoAnswer gets the no-answer heading; every other kind, Accepted and SessionEnding
    // included, gets refusedHeading.
    return answer.kind == ExitOutcome::Kind::NoAnswer ? texts.noAnswerHeading
                                                      : texts.refusedHeading;
}

QString explain(const ExitOutcome &answer, const RefusalTexts &texts) {
    switch (answer.kind) {
    case ExitOutcome::Kind::NoAnswer:
        return noAnswer(answer, texts);
    case ExitOutcome::Kind::Refused:
        return refused(answer, texts);
    // An accepted request or an ending session has nothing to explain, so these give an empty
    // string.
    case ExitOutcome::Kind::Accepted:
    case ExitOutcome::Kind::SessionEnding:
        break;
    }
    return QString();
}

} // namespace RefusalText
