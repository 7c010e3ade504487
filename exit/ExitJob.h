// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/session/SessionExit.h"

#include <QObject>

// One request to end the session or to put the machine to sleep, from the
// moment it goes out to its last answer. The answers come later, on this
// object's thread: a session manager that accepted (sessionEndAccepted) closes
// the applications, and the request stays pending, since the session may
// still go on; the last answer (finished) is the system's acceptance, a
// refusal or no answer in time. Destroying the job tells the platform that
// nobody waits for the request any more: no further step is taken for it,
// and no signal follows.
class ExitJob : public QObject {
    Q_OBJECT
public:
    ExitJob(platform::SessionExit &platform, const platform::ExitRequest &request,
            QObject *parent = nullptr);
    ~ExitJob() override;

    // Sends the request, once.
    void start();

    const platform::ExitRequest &request() const { return m_request; }
    // Whether the request puts the machine to sleep rather than ending the
    // session: the program goes on after it.
    bool isSleep() const;
    // Sent and not finished: no answer yet, or a session manager accepted
    // and the session has not ended.
    bool pending() const { return m_started && !m_finished; }
    bool sessionEnding() const {
        return m_outcome.kind == platform::ExitOutcome::Kind::SessionEnding;
    }
    bool noAnswer() const { return m_outcome.kind == platform::ExitOutcome::Kind::NoAnswer; }
    // The last answer in full: who gave it, the error, the applications
    // that blocked the request.
    const platform::ExitOutcome &lastOutcome() const { return m_outcome; }

Q_SIGNALS:
    // A session manager accepted and is closing the applications, this
    // program among them; finished follows when the session goes on.
    void sessionEndAccepted(const platform::ExitOutcome &outcome);
    // The last answer: accepted, refused or no answer. Once.
    void finished(const platform::ExitOutcome &outcome);

private:
    void answer(const platform::ExitOutcome &outcome);

    platform::SessionExit &m_platform;
    platform::ExitRequest m_request;
    platform::ExitOutcome m_outcome;
    bool m_started = false;
    bool m_finished = false;
};
