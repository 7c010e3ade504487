// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session/BusApplicationLocks.h"

#include "platform/session/LogindInhibitor.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

namespace platform {

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString gnomeService = QStringLiteral("org.gnome.SessionManager");
const QString gnomePath = QStringLiteral("/org/gnome/SessionManager");
const QString gnomeInhibitorInterface = QStringLiteral("org.gnome.SessionManager.Inhibitor");
const QString kdeService = QStringLiteral("org.freedesktop.PowerManagement");

// GNOME's inhibition flags: 4 suspending the session or machine, 8 the
// session being marked idle.
constexpr uint gnomeSuspendOrIdle = 4 | 8;
// Whom GNOME names: the first holder of a matching inhibition among at most
// this many.
constexpr int gnomeHoldersAsked = 16;

LockReport report(LockReport::State state, const char *place, const QString &text = QString()) {
    LockReport lock;
    lock.state = state;
    lock.place = QLatin1String(place);
    if (state == LockReport::State::Held) {
        lock.holder = text;
    } else {
        lock.problem = text;
    }
    return lock;
}

// A bus that is not connected: no such place, or one that did not answer.
LockReport unconnected(WorkerBus::State state, const WorkerBus &bus, const char *place) {
    return report(state == WorkerBus::State::Absent ? LockReport::State::Absent
                                                    : LockReport::State::Failed,
                  place, bus.problem());
}

// A reply that is no answer: the service is not there, or it failed.
LockReport unanswered(const QDBusMessage &reply, const char *place) {
    return report(WorkerBus::answerOf(reply) == WorkerBus::Answer::NoService
                      ? LockReport::State::Absent
                      : LockReport::State::Failed,
                  place, WorkerBus::errorText(reply));
}

QString whoAndWhy(const QString &who, const QString &why) {
    if (why.isEmpty()) {
        return who;
    }
    return who.isEmpty() ? why : QStringLiteral("%1 (%2)").arg(who, why);
}

std::optional<bool> booleanOf(const QDBusMessage &reply) {
    if (reply.signature() != QLatin1String("b")) {
        return std::nullopt;
    }
    return reply.arguments().constFirst().toBool();
}

} // namespace

BusApplicationLocks::BusApplicationLocks()
    : m_systemBus(BusConnector::Bus::System), m_sessionBus(BusConnector::Bus::Session) {
}

void BusApplicationLocks::ask(const QDeadlineTimer &deadline) {
    m_logind.reset();
    m_gnome.reset();
    m_kde.reset();
    m_systemState = m_systemBus.connect(deadline);
    if (m_systemState == WorkerBus::State::Connected) {
        m_logind = m_systemBus.send(logindService, QStringLiteral("/org/freedesktop/login1"),
                                    QStringLiteral("org.freedesktop.login1.Manager"),
                                    QStringLiteral("ListInhibitors"), {}, deadline);
    }
    if (m_gnomeAbsence.isRecent() && m_kdeAbsence.isRecent()) {
        return;
    }
    m_sessionState = m_sessionBus.connect(deadline);
    if (m_sessionState != WorkerBus::State::Connected) {
        return;
    }
    if (!m_gnomeAbsence.isRecent()) {
        m_gnome = m_sessionBus.send(gnomeService, gnomePath, gnomeService,
                                    QStringLiteral("IsInhibited"), {gnomeSuspendOrIdle}, deadline);
    }
    if (!m_kdeAbsence.isRecent()) {
        m_kde = m_sessionBus.send(kdeService,
                                  QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"),
                                  QStringLiteral("org.freedesktop.PowerManagement.Inhibit"),
                                  QStringLiteral("HasInhibit"), {}, deadline);
    }
}

QList<LockReport> BusApplicationLocks::answers(const QDeadlineTimer &deadline) {
    return {logindAnswer(), m_gnomeAbsence.noted(gnomeAnswer(deadline)),
            m_kdeAbsence.noted(kdeAnswer())};
}

bool BusApplicationLocks::Absence::isRecent() const {
    return since && std::chrono::steady_clock::now() - *since < WorkerBus::absentRetry;
}

// An answer of "not here" starts a while of not asking; any other ends it.
LockReport BusApplicationLocks::Absence::noted(LockReport report) {
    if (report.state != LockReport::State::Absent) {
        since.reset();
    } else if (!isRecent()) {
        since = std::chrono::steady_clock::now();
    }
    return report;
}

LockReport BusApplicationLocks::logindAnswer() {
    const char *place = "systemd-logind";
    if (!m_logind) {
        return unconnected(m_systemState, m_systemBus, place);
    }
    const QDBusMessage reply = WorkerBus::replyOf(*m_logind);
    if (WorkerBus::answerOf(reply) != WorkerBus::Answer::Reply) {
        return unanswered(reply, place);
    }
    if (reply.signature() != LogindInhibitor::replySignature) {
        return report(
            LockReport::State::Failed, place,
            QStringLiteral("unexpected reply to ListInhibitors: %1").arg(reply.signature()));
    }
    for (const LogindInhibitor &lock : LogindInhibitor::listIn(reply)) {
        if (lock.blocksAnyOf(
                {QLatin1String("idle"), QLatin1String("sleep"), QLatin1String("shutdown")})) {
            return report(LockReport::State::Held, place, whoAndWhy(lock.who, lock.why));
        }
    }
    return report(LockReport::State::Free, place);
}

LockReport BusApplicationLocks::gnomeAnswer(const QDeadlineTimer &deadline) {
    LockReport answer = desktopAnswer(m_gnome, m_gnomeAbsence, "GNOME");
    if (answer.state == LockReport::State::Held) {
        answer.holder = gnomeHolder(deadline);
    }
    return answer;
}

LockReport BusApplicationLocks::kdeAnswer() {
    return desktopAnswer(m_kde, m_kdeAbsence, "KDE");
}

// A desktop's answer to whether something inhibits: true or false.
LockReport BusApplicationLocks::desktopAnswer(std::optional<QDBusPendingCall> &call,
                                              const Absence &absence, const char *place) {
    if (absence.isRecent()) {
        return report(LockReport::State::Absent, place);
    }
    if (!call) {
        return unconnected(m_sessionState, m_sessionBus, place);
    }
    const QDBusMessage reply = WorkerBus::replyOf(*call);
    if (WorkerBus::answerOf(reply) != WorkerBus::Answer::Reply) {
        return unanswered(reply, place);
    }
    const std::optional<bool> inhibited = booleanOf(reply);
    if (!inhibited) {
        return report(LockReport::State::Failed, place,
                      QStringLiteral("unexpected reply: %1").arg(reply.signature()));
    }
    return report(*inhibited ? LockReport::State::Held : LockReport::State::Free, place);
}

// Who holds GNOME's inhibition, as far as GNOME tells in time; empty when it
// does not.
QString BusApplicationLocks::gnomeHolder(const QDeadlineTimer &deadline) {
    QDBusPendingCall listCall = m_sessionBus.send(gnomeService, gnomePath, gnomeService,
                                                  QStringLiteral("GetInhibitors"), {}, deadline);
    const QDBusMessage list = WorkerBus::replyOf(listCall);
    if (list.signature() != QLatin1String("ao")) {
        return QString();
    }
    QList<QDBusObjectPath> paths;
    list.arguments().constFirst().value<QDBusArgument>() >> paths;
    QList<QDBusPendingCall> flags;
    for (const QDBusObjectPath &path : paths.mid(0, gnomeHoldersAsked)) {
        flags.append(m_sessionBus.send(gnomeService, path.path(), gnomeInhibitorInterface,
                                       QStringLiteral("GetFlags"), {}, deadline));
    }
    for (qsizetype index = 0; index < flags.size(); ++index) {
        const QDBusMessage flagsReply = WorkerBus::replyOf(flags[index]);
        if (flagsReply.signature() != QLatin1String("u") ||
            (flagsReply.arguments().constFirst().toUInt() & gnomeSuspendOrIdle) == 0) {
            continue;
        }
        const QString path = paths[index].path();
        QDBusPendingCall appId = m_sessionBus.send(gnomeService, path, gnomeInhibitorInterface,
                                                   QStringLiteral("GetAppId"), {}, deadline);
        QDBusPendingCall reason = m_sessionBus.send(gnomeService, path, gnomeInhibitorInterface,
                                                    QStringLiteral("GetReason"), {}, deadline);
        return whoAndWhy(WorkerBus::replyOf(appId).arguments().value(0).toString(),
                         WorkerBus::replyOf(reason).arguments().value(0).toString());
    }
    return QString();
}

} // namespace platform
