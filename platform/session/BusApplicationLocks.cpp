// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session/BusApplicationLocks.h"

#include "platform/session/LogindInhibitor.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

#include <utility>

namespace platform {

namespace {

// These are the bus names, object paths and interfaces of the three places asked. Each Place in
// the constructor is built from one set of them.
const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString gnomeService = QStringLiteral("org.gnome.SessionManager");
const QString gnomePath = QStringLiteral("/org/gnome/SessionManager");
const QString gnomeInhibitorInterface = QStringLiteral("org.gnome.SessionManager.Inhibitor");
const QString kdeService = QStringLiteral("org.freedesktop.PowerManagement");
const QString kdePath = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
const QString kdeInterface = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");

// GNOME's inhibition flags: 4 suspending the session or machine, 8 the
// session being marked idle.
constexpr uint gnomeSuspendOrIdle = 4 | 8;
// Whom GNOME names: the first holder of a matching inhibition among at most
// this many.
constexpr int gnomeHoldersAsked = 16;

// The single text goes to holder when the state is Held and to problem for every other state. A
// Free report without text therefore carries an empty problem.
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
    // The state is Absent when the bus itself is not there and Failed for any other unconnected
    // state. The bus's own problem text explains either case.
    return report(state == WorkerBus::State::Absent ? LockReport::State::Absent
                                                    : LockReport::State::Failed,
                  place, bus.problem());
}

// A reply that is no answer: the service is not there, or it failed.
LockReport unanswered(const QDBusMessage &reply, const char *place) {
    // Only NoService, the bus saying that nobody owns the name, reads as Absent. A timeout or an
    // error from the service reads as Failed, with the reply's error text.
    return report(WorkerBus::answerOf(reply) == WorkerBus::Answer::NoService
                      ? LockReport::State::Absent
                      : LockReport::State::Failed,
                  place, WorkerBus::errorText(reply));
}

// For example, who "player" with why "film" gives "player (film)", and why "" gives "player". With
// both empty the result is empty.
QString whoAndWhy(const QString &who, const QString &why) {
    if (why.isEmpty()) {
        return who;
    }
    return who.isEmpty() ? why : QStringLiteral("%1 (%2)").arg(who, why);
}

std::optional<bool> booleanOf(const QDBusMessage &reply) {
    // Only the signature "b" means exactly one boolean argument, which makes constFirst below
    // valid. An empty reply, a longer one or another type gives nullopt, so the caller reports
    // Failed instead of guessing.
    if (reply.signature() != QLatin1String("b")) {
        return std::nullopt;
    }
    return reply.arguments().constFirst().toBool();
}

} // namespace

// GNOME's question carries the suspend-or-idle flags as its one argument, while logind's and KDE's
// carry none.
BusApplicationLocks::BusApplicationLocks()
    : m_systemBus(BusConnector::Bus::System), m_sessionBus(BusConnector::Bus::Session),
      m_logind(logindService, logindPath, logindManager, QStringLiteral("ListInhibitors"), {},
               QStringLiteral("systemd-logind's locks"),
               {{logindPath, logindManager, QString(), {QStringLiteral("BlockInhibited")}}}),
      m_gnome(gnomeService, gnomePath, gnomeService, QStringLiteral("IsInhibited"),
              {gnomeSuspendOrIdle}, QStringLiteral("GNOME's inhibitions"),
              {{gnomePath, gnomeService, QStringLiteral("InhibitorAdded"), {}},
               {gnomePath, gnomeService, QStringLiteral("InhibitorRemoved"), {}}}),
      m_kde(kdeService, kdePath, kdeInterface, QStringLiteral("HasInhibit"), {},
            QStringLiteral("KDE's inhibitions"),
            {{kdePath, kdeInterface, QStringLiteral("HasInhibitChanged"), {}}}) {
}

// changes gets the same service name the question goes to, so a change of that name's owner marks
// the answer as stale.
BusApplicationLocks::Place::Place(const QString &service, const QString &path,
                                  const QString &interface, const QString &method,
                                  const QList<QVariant> &arguments, const QString &what,
                                  QList<ChangeSignal> changeSignals)
    : service(service), path(path), interface(interface), method(method), arguments(arguments),
      changes(service, what, std::move(changeSignals)) {
}

void BusApplicationLocks::Place::ask(WorkerBus &bus, WorkerBus::State state,
                                     const QDeadlineTimer &deadline) {
    // A question left from the last reading is dropped, so answers() only reads a call sent in
    // this round.
    call.reset();
    // Without a connection the kept answer is forgotten too. Once the bus is back the place is
    // asked anew rather than repeating an answer from before.
    if (state != WorkerBus::State::Connected) {
        known.reset();
        return;
    }
    // mustAsk also takes the signals that came since the last reading. When the answer stands,
    // call stays empty and answers() returns known.
    if (changes.mustAsk(bus.connection())) {
        call = bus.send(service, path, interface, method, arguments, deadline);
    }
}

// A failure is neither kept nor marked current, so the next reading asks again. Held, Free and
// Absent answers stand until a signal says otherwise.
LockReport BusApplicationLocks::Place::noted(LockReport report) {
    if (report.state == LockReport::State::Failed) {
        known.reset();
    } else {
        known = report;
        changes.answered();
    }
    return report;
}

// Every question is only sent here and collected later in answers(), so the three places work on
// them at the same time within one deadline. Each bus is connected before the questions that use
// it.
void BusApplicationLocks::ask(const QDeadlineTimer &deadline) {
    m_systemState = m_systemBus.connect(deadline);
    m_logind.ask(m_systemBus, m_systemState, deadline);
    m_sessionState = m_sessionBus.connect(deadline);
    m_gnome.ask(m_sessionBus, m_sessionState, deadline);
    m_kde.ask(m_sessionBus, m_sessionState, deadline);
}

QList<LockReport> BusApplicationLocks::answers(const QDeadlineTimer &deadline) {
    // The list holds logind's report first, then GNOME's, then KDE's.
    return {logindAnswer(), gnomeAnswer(deadline), kdeAnswer()};
}

LockReport BusApplicationLocks::logindAnswer() {
    const char *place = "systemd-logind";
    // No question went out this round. Either the kept answer stands, or the system bus was not
    // connected and the report says why.
    if (!m_logind.call) {
        return m_logind.known.value_or(unconnected(m_systemState, m_systemBus, place));
    }
    const QDBusMessage reply = WorkerBus::replyOf(*m_logind.call);
    if (WorkerBus::answerOf(reply) != WorkerBus::Answer::Reply) {
        return m_logind.noted(unanswered(reply, place));
    }
    // The reply is decoded only with exactly the signature LogindInhibitor expects. Anything else
    // is a Failed report that names the signature received.
    if (reply.signature() != LogindInhibitor::replySignature) {
        return m_logind.noted(report(
            LockReport::State::Failed, place,
            QStringLiteral("unexpected reply to ListInhibitors: %1").arg(reply.signature())));
    }
    // The first inhibitor that blocksAnyOf reports for idle, sleep or shutdown decides, and only
    // it is named. With no such lock the report is Free.
    for (const LogindInhibitor &lock : LogindInhibitor::listIn(reply)) {
        if (lock.blocksAnyOf(
                {QLatin1String("idle"), QLatin1String("sleep"), QLatin1String("shutdown")})) {
            return m_logind.noted(
                report(LockReport::State::Held, place, whoAndWhy(lock.who, lock.why)));
        }
    }
    return m_logind.noted(report(LockReport::State::Free, place));
}

// Who holds GNOME's inhibition is asked with the answer, once per change.
LockReport BusApplicationLocks::gnomeAnswer(const QDeadlineTimer &deadline) {
    // Only an answer from a question sent this round looks up the holder. A kept Held answer
    // already carries the holder found when it was asked.
    const bool asked = m_gnome.call.has_value();
    LockReport answer = desktopAnswer(m_gnome, "GNOME");
    if (asked && answer.state == LockReport::State::Held) {
        answer.holder = gnomeHolder(deadline);
        // noted stored the report before the holder was known, so known is overwritten with the
        // completed one.
        m_gnome.known = answer;
    }
    return answer;
}

LockReport BusApplicationLocks::kdeAnswer() {
    return desktopAnswer(m_kde, "KDE");
}

// A desktop's answer to whether something inhibits: true or false.
LockReport BusApplicationLocks::desktopAnswer(Place &place, const char *name) {
    // Nothing was sent this round. Either the kept answer stands, or the session bus was not
    // connected.
    if (!place.call) {
        return place.known.value_or(unconnected(m_sessionState, m_sessionBus, name));
    }
    const QDBusMessage reply = WorkerBus::replyOf(*place.call);
    if (WorkerBus::answerOf(reply) != WorkerBus::Answer::Reply) {
        return place.noted(unanswered(reply, name));
    }
    const std::optional<bool> inhibited = booleanOf(reply);
    if (!inhibited) {
        return place.noted(report(LockReport::State::Failed, name,
                                  QStringLiteral("unexpected reply: %1").arg(reply.signature())));
    }
    return place.noted(
        report(*inhibited ? LockReport::State::Held : LockReport::State::Free, name));
}

// Who holds GNOME's inhibition, as far as GNOME tells in time; empty when it
// does not.
QString BusApplicationLocks::gnomeHolder(const QDeadlineTimer &deadline) {
    // Any reply that is not an array of object paths, a timeout included, gives no holder rather
    // than a failure, because the inhibition itself is already known.
    QDBusPendingCall listCall = m_sessionBus.send(gnomeService, gnomePath, gnomeService,
                                                  QStringLiteral("GetInhibitors"), {}, deadline);
    const QDBusMessage list = WorkerBus::replyOf(listCall);
    if (list.signature() != QLatin1String("ao")) {
        return QString();
    }
    QList<QDBusObjectPath> paths;
    list.arguments().constFirst().value<QDBusArgument>() >> paths;
    QList<QDBusPendingCall> flags;
    // At most the first 16 inhibitors are asked for their flags. All the calls go out before any
    // reply is awaited.
    for (const QDBusObjectPath &path : paths.mid(0, gnomeHoldersAsked)) {
        flags.append(m_sessionBus.send(gnomeService, path.path(), gnomeInhibitorInterface,
                                       QStringLiteral("GetFlags"), {}, deadline));
    }
    // flags[index] belongs to paths[index], because both lists keep the order of sending. Flags of
    // 12 or 8 match the mask 4|8, while flags of 1 do not.
    for (qsizetype index = 0; index < flags.size(); ++index) {
        const QDBusMessage flagsReply = WorkerBus::replyOf(flags[index]);
        if (flagsReply.signature() != QLatin1String("u") ||
            (flagsReply.arguments().constFirst().toUInt() & gnomeSuspendOrIdle) == 0) {
            continue;
        }
        const QString path = paths[index].path();
        // The app id and the reason are sent together before either is awaited. A failed reply
        // reads as an empty string through value(0), so only one half, or nothing, may be
        // returned.
        QDBusPendingCall appId = m_sessionBus.send(gnomeService, path, gnomeInhibitorInterface,
                                                   QStringLiteral("GetAppId"), {}, deadline);
        QDBusPendingCall reason = m_sessionBus.send(gnomeService, path, gnomeInhibitorInterface,
                                                    QStringLiteral("GetReason"), {}, deadline);
        return whoAndWhy(WorkerBus::replyOf(appId).arguments().value(0).toString(),
                         WorkerBus::replyOf(reason).arguments().value(0).toString());
    }
    // No inhibitor among those asked answered in time with the suspend or idle flag.
    return QString();
}

} // namespace platform
