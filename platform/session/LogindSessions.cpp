// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session/LogindSessions.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>

namespace platform {

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
// The ListSessions reply: one (id, uid, user, seat, object path) structure per session, read in
// that order below.
constexpr QLatin1String listSignature{"a(susso)"};

// A property Get answers with one variant; a reply without arguments yields an invalid QVariant,
// which reads as false or as an empty string.
QVariant propertyOf(const QDBusMessage &reply) {
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// A property asked of a session that ended in between: the session is gone,
// which answers the question too.
bool sessionIsGone(const QDBusMessage &reply) {
    return WorkerBus::answerOf(reply) == WorkerBus::Answer::NoService;
}

} // namespace

// The change watch covers SessionNew and SessionRemoved on logind's manager object, so the list is
// asked for again only after one of them.
LogindSessions::LogindSessions(const QString &ownSessionId)
    : m_ownSessionId(ownSessionId), m_bus(BusConnector::Bus::System),
      m_changes(logindService, QStringLiteral("systemd-logind's sessions"),
                {{logindPath, managerInterface, QStringLiteral("SessionNew"), {}},
                 {logindPath, managerInterface, QStringLiteral("SessionRemoved"), {}}}) {
}

void LogindSessions::ask(const QDeadlineTimer &deadline) {
    // Drops the pending list of the last ask, so answer takes a list only when this ask sent one.
    m_list.reset();
    m_state = m_bus.connect(deadline);
    // When mustAsk says the list is still current, no ListSessions goes out and answer works from
    // m_known alone.
    if (m_state == WorkerBus::State::Connected && m_changes.mustAsk(m_bus.connection())) {
        m_list = m_bus.send(logindService, logindPath, managerInterface,
                            QStringLiteral("ListSessions"), {}, deadline);
    }
}

RemoteLoginReport LogindSessions::failed(const QString &problem) const {
    return {RemoteLoginReport::State::Failed, QString(), problem};
}

RemoteLoginReport LogindSessions::answer(const QDeadlineTimer &deadline) {
    // Without a connection nothing else is asked: a missing system bus reports Absent, and any
    // other failure reports Failed, both with the bus's problem.
    if (m_state != WorkerBus::State::Connected) {
        return m_state == WorkerBus::State::Absent
                   ? RemoteLoginReport{RemoteLoginReport::State::Absent, QString(), m_bus.problem()}
                   : failed(m_bus.problem());
    }
    if (m_list) {
        // takeList returns a report only when the list could not be taken; nullopt means m_known
        // or m_absence now holds its answer.
        if (const std::optional<RemoteLoginReport> noList = takeList(deadline)) {
            return *noList;
        }
    }
    // Once logind answered that it is not on the bus, every reading reports Absent until a later
    // list succeeds.
    if (m_absence) {
        return {RemoteLoginReport::State::Absent, QString(), *m_absence};
    }
    return remoteStates(deadline);
}

// Takes the answer to ListSessions into what is known; a report when it is
// none.
std::optional<RemoteLoginReport> LogindSessions::takeList(const QDeadlineTimer &deadline) {
    const QDBusMessage reply = WorkerBus::replyOf(*m_list);
    switch (WorkerBus::answerOf(reply)) {
    case WorkerBus::Answer::Reply:
        break;
    case WorkerBus::Answer::NoService:
        // logind's absence is an answer too: the known sessions are dropped and the change is
        // marked answered.
        m_absence = WorkerBus::errorText(reply);
        m_known.clear();
        m_changes.answered();
        return std::nullopt;
    case WorkerBus::Answer::Failed:
        // A failure neither replaces m_known nor marks the change as answered.
        return failed(WorkerBus::errorText(reply));
    }
    if (reply.signature() != listSignature) {
        return failed(
            QStringLiteral("unexpected reply to ListSessions: %1").arg(reply.signature()));
    }

    QHash<QString, Session> sessions;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString id;
        uint uid = 0;
        QString user;
        QString seat;
        QDBusObjectPath path;
        list.beginStructure();
        list >> id >> uid >> user >> seat >> path;
        list.endStructure();
        // Zelk's own session is skipped; every other session keeps the Remote value already known
        // for its id, and an unseen id starts at false.
        if (id != m_ownSessionId) {
            sessions.insert(id, Session{user, path.path(), m_known.value(id).remote});
        }
    }
    list.endArray();

    QString problem;
    // On failure the new list is discarded whole, so m_known still holds the last good one.
    if (!learnWhichAreRemote(sessions, deadline, problem)) {
        return failed(problem);
    }
    // Only now does the new list replace the old one; a session missing from it is forgotten along
    // with its Remote value.
    m_known = sessions;
    m_absence.reset();
    m_changes.answered();
    return std::nullopt;
}

// Whether a remote session among those known is on now.
RemoteLoginReport LogindSessions::remoteStates(const QDeadlineTimer &deadline) {
    // Every State question goes out before any reply is read, so the waits overlap under the one
    // deadline.
    QList<std::pair<QString, QDBusPendingCall>> states;
    for (const Session &session : std::as_const(m_known)) {
        if (session.remote) {
            states.append(
                {session.user, m_bus.getProperty(logindService, session.path, sessionInterface,
                                                 QStringLiteral("State"), deadline)});
        }
    }
    for (auto &[user, call] : states) {
        const QDBusMessage stateReply = WorkerBus::replyOf(call);
        // A session that ended after the list was taken is skipped rather than counted as a
        // failure.
        if (sessionIsGone(stateReply)) {
            continue;
        }
        if (WorkerBus::answerOf(stateReply) != WorkerBus::Answer::Reply) {
            return failed(WorkerBus::errorText(stateReply));
        }
        const QString state = propertyOf(stateReply).toString();
        // Any remote session found "active" or "online" reports Someone with its user; when
        // several are on, the hash's order picks which one is named.
        if (state == QLatin1String("active") || state == QLatin1String("online")) {
            return {RemoteLoginReport::State::Someone, user, QString()};
        }
    }
    // Nobody also when no known session is remote, in which case no question was sent.
    return {RemoteLoginReport::State::Nobody, QString(), QString()};
}

// Asks the Remote property of the sessions not seen before, all at once.
bool LogindSessions::learnWhichAreRemote(QHash<QString, Session> &sessions,
                                         const QDeadlineTimer &deadline, QString &problem) {
    QList<std::pair<QString, QDBusPendingCall>> questions;
    for (auto session = sessions.cbegin(); session != sessions.cend(); ++session) {
        // Only ids missing from m_known are asked; a known session's Remote value was already
        // copied in when the list was read.
        if (!m_known.contains(session.key())) {
            questions.append(
                {session.key(), m_bus.getProperty(logindService, session->path, sessionInterface,
                                                  QStringLiteral("Remote"), deadline)});
        }
    }
    for (auto &[id, call] : questions) {
        const QDBusMessage reply = WorkerBus::replyOf(call);
        if (sessionIsGone(reply)) {
            // A session that ended before answering is left out of the new list.
            sessions.remove(id);
            continue;
        }
        if (WorkerBus::answerOf(reply) != WorkerBus::Answer::Reply) {
            // Any other failure stops at once; replies not yet read are abandoned, and the caller
            // discards the whole list.
            problem = WorkerBus::errorText(reply);
            return false;
        }
        // sessions[id] is present here, because each question came from the keys of sessions and
        // only its own id was removed.
        sessions[id].remote = propertyOf(reply).toBool();
    }
    return true;
}

} // namespace platform
