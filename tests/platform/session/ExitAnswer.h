// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exit/clsExitWindows.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// What became of one request sent through the exit class, as the countdown
// sends it, once its final answer is in (or after maxWaitMs without one).
struct ExitAnswer {
    bool answered = false;
    std::int32_t returned = -1;
    std::int32_t lastResult = 0;
    QString refusalReason;
    bool noAnswer = false;
    // A session manager accepted first and was ending the session.
    bool sessionEnding = false;
    platform::ExitOutcome outcome;
    qint64 elapsedMs = 0;

    using Request = std::function<std::int32_t(clsExitWindows &)>;

    static ExitAnswer of(platform::SessionExit &platform, const Request &request, bool force,
                         int maxWaitMs = 30000) {
        clsExitWindows exitWindows(platform);
        exitWindows.setForce(force);
        ExitAnswer answer;
        QEventLoop loop;
        exitWindows.whenAnswered([&loop, &exitWindows, &answer] {
            answer.sessionEnding = answer.sessionEnding || exitWindows.sessionEnding();
            if (!exitWindows.pending()) {
                loop.quit();
            }
        });
        QTimer::singleShot(maxWaitMs, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        answer.returned = request(exitWindows);
        if (exitWindows.pending()) {
            loop.exec();
        }
        answer.elapsedMs = clock.elapsed();
        answer.answered = !exitWindows.pending();
        answer.lastResult = exitWindows.lastResult();
        answer.refusalReason = exitWindows.refusalReason();
        answer.noAnswer = exitWindows.noAnswer();
        answer.outcome = exitWindows.lastOutcome();
        return answer;
    }
};
