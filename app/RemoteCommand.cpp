// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RemoteCommand.h"

#include "core/ExitWay.h"
#include "core/MonitorStatus.h"
#include "core/NumberText.h"
#include "exit/ExitWords.h"
#include "platform/desktop/ReservationClient.h"

#include <QStringList>

using platform::ReservationClient;
using platform::ReservationControl;

namespace RemoteCommand {

namespace {

QString yesNo(bool value) {
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Turns the usage figure into the text --status prints after "usage: ".
QString usageText(const ReservationControl::State &state) {
    // The figure is not taken while the monitor rests: the last one is stale.
    if (!state.paused.isEmpty()) {
        return QStringLiteral("paused");
    }
    // A negative usage means no figure, which stateOf writes as -1 when the monitor has none.
    return state.usage < 0 ? QStringLiteral("none") : QString::number(state.usage);
}

// An empty openedBy is read as no countdown open; otherwise the line reads, for example, "12 s, "
// followed by the exit way's words for scripts and "forced" or "not forced".
QString countdownText(const ReservationControl::State &state) {
    if (state.countdownOpenedBy.isEmpty()) {
        return QStringLiteral("none");
    }
    return QStringLiteral("%1 s, %2, %3")
        .arg(NumberText::plainNumber(state.countdownSecondsLeft),
             ExitWords::countdownForScripts(ExitWay::fromHowToExit(state.countdownHowToExit)),
             state.countdownForced ? QStringLiteral("forced") : QStringLiteral("not forced"));
}

// A non-empty name X prints as "X dialog"; an empty one prints "no".
QString pausedText(const QString &paused) {
    return paused.isEmpty() ? QStringLiteral("no") : paused + QStringLiteral(" dialog");
}

// Exit status 1, and the reason on standard error prefixed with "zelk:".
Result failure(const QString &why) {
    Result result;
    result.exitStatus = 1;
    result.standardError = QStringLiteral("zelk: %1\n").arg(why);
    return result;
}

// Uses exit status 3 instead of 1, and for arm and disarm adds that the request may still take
// effect, because silence is not a refusal.
Result noAnswer(CommandLine::Remote remote) {
    QString why = QStringLiteral("the running Zelk did not answer in time");
    if (remote == CommandLine::Remote::Arm) {
        why += QLatin1String("; it may still arm");
    } else if (remote == CommandLine::Remote::Disarm) {
        why += QLatin1String("; it may still disarm");
    }
    Result result = failure(why);
    result.exitStatus = noAnswerExitStatus;
    return result;
}

} // namespace

// The keys come out in this fixed order, and every line, the last included, ends in a newline;
// "running: yes" is written unconditionally, while run prints its own single line when no Zelk
// answers.
QString statusText(const ReservationControl::State &state) {
    QStringList lines;
    lines << QStringLiteral("running: yes") << QStringLiteral("armed: ") + yesNo(state.armed)
          << QStringLiteral("usage: ") + usageText(state)
          << QStringLiteral("low-seconds: ") + NumberText::plainNumber(state.lowSeconds)
          << QStringLiteral("start-exit-seconds: ") + NumberText::plainNumber(state.startExitSec)
          << QStringLiteral("holding: ") + (state.holding.isEmpty()
                                                ? QStringLiteral("none")
                                                : state.holding.join(QLatin1Char(',')))
          << QStringLiteral("exit-mode: ") +
                 ExitWords::forScripts(ExitWay::fromHowToExit(state.howToExit))
          << QStringLiteral("how-to-exit: ") + NumberText::plainNumber(state.howToExit)
          << QStringLiteral("forced: ") + yesNo(state.forced)
          << QStringLiteral("countdown: ") + countdownText(state)
          << QStringLiteral("countdown-opened-by: ") + (state.countdownOpenedBy.isEmpty()
                                                            ? QStringLiteral("none")
                                                            : state.countdownOpenedBy)
          << QStringLiteral("paused: ") + pausedText(state.paused);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Copies the monitor's status field by field: a missing usage figure becomes -1, and of each hold
// only its name is kept. Without a countdown, those fields are left as the default-built State has
// them, so openedBy stays empty, which countdownText reads as no countdown.
ReservationControl::State stateOf(const MonitorStatus &status) {
    ReservationControl::State state;
    state.armed = status.armed;
    state.usage = status.usagePercent.value_or(-1);
    state.lowSeconds = status.lowSeconds;
    state.startExitSec = status.startExitSec;
    for (const MonitorStatus::Hold &hold : status.holding) {
        state.holding << hold.name;
    }
    state.howToExit = status.howToExit;
    state.forced = status.forced;
    if (status.countdown) {
        state.countdownSecondsLeft = status.countdown->secondsLeft;
        state.countdownHowToExit = status.countdown->howToExit;
        state.countdownForced = status.countdown->forced;
        state.countdownOpenedBy = status.countdown->openedBy;
    }
    state.paused = status.paused;
    return state;
}

// Without a session bus it fails at once with status 1. Otherwise it sends one request and maps
// the kind of answer: Done prints the state for --status only, NotRunning depends on the request,
// NoAnswer exits with 3, Refused shows the refusal's detail, and Failed reports an error with its
// detail.
Result run(CommandLine::Remote remote, const QDBusConnection &bus, const QString &serviceName) {
    if (!bus.isConnected()) {
        return failure(QStringLiteral("no session bus: cannot reach a running Zelk"));
    }
    const ReservationClient client(bus, serviceName);
    ReservationClient::Result answer;
    switch (remote) {
    case CommandLine::Remote::Arm:
        answer = client.arm();
        break;
    case CommandLine::Remote::Disarm:
        answer = client.disarm();
        break;
    case CommandLine::Remote::Status:
        answer = client.status();
        break;
    // None asks nothing; the default Result means exit status 0 and no output.
    case CommandLine::Remote::None:
        return {};
    }
    Result result;
    switch (answer.kind) {
    case ReservationClient::Result::Kind::Done:
        if (remote == CommandLine::Remote::Status) {
            result.standardOutput = statusText(answer.state);
        }
        return result;
    // No Zelk runs: --arm tells this process to start armed, --status prints "running: no", and
    // --disarm writes a note to standard error; all three keep exit status 0.
    case ReservationClient::Result::Kind::NotRunning:
        if (remote == CommandLine::Remote::Arm) {
            result.startArmed = true;
        } else if (remote == CommandLine::Remote::Status) {
            result.standardOutput = QStringLiteral("running: no\n");
        } else {
            result.standardError = QStringLiteral("zelk: no Zelk runs; nothing to disarm\n");
        }
        return result;
    case ReservationClient::Result::Kind::NoAnswer:
        return noAnswer(remote);
    case ReservationClient::Result::Kind::Refused:
        return failure(answer.detail);
    case ReservationClient::Result::Kind::Failed:
        // Failed leaves the switch, so the error carrying the answer's detail below is returned.
        break;
    }
    return failure(
        QStringLiteral("the running Zelk answered with an error: %1").arg(answer.detail));
}

} // namespace RemoteCommand
