// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/session/SessionExit.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <vector>

// A SessionExit that writes down every request and answers with a fixed
// outcome. Like the real one it answers later: through the event loop, or,
// with answerAtOnce false, only when the test calls answerPending(). A
// SessionEnding answer, like a session manager's, leaves the request waiting
// for another.
class RecordingSessionExit : public platform::SessionExit {
public:
    platform::ExitOutcome outcome{platform::ExitOutcome::Kind::Accepted, QString()};
    bool answerAtOnce = true;
    std::vector<platform::ExitRequest> requests;

    void requestExit(const platform::ExitRequest &request, QObject *receiver,
                     Answer answer) override {
        requests.push_back(request);
        m_pending.push_back({receiver, std::move(answer)});
        if (answerAtOnce) {
            QTimer::singleShot(0, receiver, [this] { answerPending(); });
        }
    }

    void answerPending() { answerPending(outcome); }

    void answerPending(const platform::ExitOutcome &answer) {
        const std::vector<Pending> pending = m_pending;
        if (answer.kind != platform::ExitOutcome::Kind::SessionEnding) {
            m_pending.clear();
        }
        for (const Pending &request : pending) {
            if (request.receiver) {
                request.answer(answer);
            }
        }
    }

    // The requests as "power off", "reboot forced" and so on.
    QStringList requestTexts() const {
        QStringList texts;
        for (const platform::ExitRequest &request : requests) {
            texts << text(request);
        }
        return texts;
    }

    static QString text(const platform::ExitRequest &request) {
        const char *actions[] = {"log off", "power off", "reboot", "suspend", "hibernate"};
        return QLatin1String(actions[static_cast<int>(request.action)]) +
               (request.forced ? QLatin1String(" forced") : QLatin1String());
    }

private:
    struct Pending {
        QPointer<QObject> receiver;
        Answer answer;
    };
    std::vector<Pending> m_pending;
};
