// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dbus/WorkerBus.h"
#include "platform/session/ChangeSignals.h"
#include "platform/session/SessionSource.h"

#include <QDBusPendingCall>
#include <QHash>

#include <optional>

namespace platform {

// Remote logins from systemd-logind: ListSessions, then of each session its
// Remote property (asked once per session, since it never changes) and, of
// the remote ones, whether their State is "active" or "online" (not
// "closing": a session that is ending holds nothing). The session Zelk itself
// runs in is left out: whoever uses it is at this desktop, whose input and
// applications count on their own.
// The list is asked once, and then again only when logind tells of a
// session by SessionNew or SessionRemoved, or comes, goes or is restarted
// (ChangeSignals); the State of a remote session is asked at every reading
// while one is there, as it changes without a signal. For a worker thread:
// every call waits.
class LogindSessions : public SessionSource {
public:
    // ownSessionId: the logind session Zelk runs in (XDG_SESSION_ID), if any.
    explicit LogindSessions(const QString &ownSessionId = qEnvironmentVariable("XDG_SESSION_ID"));

    void ask(const QDeadlineTimer &deadline) override;
    RemoteLoginReport answer(const QDeadlineTimer &deadline) override;

private:
    struct Session {
        QString user;
        QString path;
        bool remote = false;
    };

    RemoteLoginReport failed(const QString &problem) const;
    std::optional<RemoteLoginReport> takeList(const QDeadlineTimer &deadline);
    bool learnWhichAreRemote(QHash<QString, Session> &sessions, const QDeadlineTimer &deadline,
                             QString &problem);
    RemoteLoginReport remoteStates(const QDeadlineTimer &deadline);

    QString m_ownSessionId;
    WorkerBus m_bus;
    WorkerBus::State m_state = WorkerBus::State::Absent;
    ChangeSignals m_changes;
    std::optional<QDBusPendingCall> m_list;
    // What is known of each session seen in the last list, by id.
    QHash<QString, Session> m_known;
    // Why logind is not there, when it answered so: that stands too.
    std::optional<QString> m_absence;
};

} // namespace platform
