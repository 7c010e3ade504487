// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/session/SessionExit.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

// What became of one request sent through the platform's own interface, once
// its final answer is in (or after maxWaitMs without one). A session manager's
// SessionEnding is not final: the request waits on for what follows it.
struct ExitAnswer {
    using Outcome = platform::ExitOutcome;

    bool answered = false;
    // A session manager accepted first and was ending the session.
    bool sessionEnding = false;
    Outcome outcome;
    qint64 elapsedMs = 0;

    bool accepted() const { return outcome.kind == Outcome::Kind::Accepted; }
    bool noAnswer() const { return outcome.kind == Outcome::Kind::NoAnswer; }

    static ExitAnswer of(platform::SessionExit &platform, platform::ExitAction action, bool forced,
                         int maxWaitMs = 30000) {
        ExitAnswer answer;
        QObject receiver;
        QEventLoop loop;
        QTimer::singleShot(maxWaitMs, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        platform.requestExit(platform::ExitRequest{action, forced}, &receiver,
                             [&answer, &loop](const Outcome &outcome) {
                                 answer.outcome = outcome;
                                 if (outcome.kind == Outcome::Kind::SessionEnding) {
                                     answer.sessionEnding = true;
                                     return;
                                 }
                                 answer.answered = true;
                                 loop.quit();
                             });
        if (!answer.answered) {
            loop.exec();
        }
        answer.elapsedMs = clock.elapsed();
        return answer;
    }
};
