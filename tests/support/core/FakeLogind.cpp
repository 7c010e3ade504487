// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeLogind.h"

#include "PrivateBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
constexpr int fixtureTimeoutMs = 10000;

// Counts the entries of a ListInhibitors reply, an array of (ssssuu) structures; each field is
// read only to step the argument stream to the next entry.
int inhibitorCount(const QDBusMessage &listInhibitorsReply) {
    const QDBusArgument list = listInhibitorsReply.arguments().value(0).value<QDBusArgument>();
    int count = 0;
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0;
        uint pid = 0;
        list.beginStructure();
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        ++count;
    }
    list.endArray();
    return count;
}

QString errorOf(const QDBusMessage &reply) {
    return reply.errorName() + QLatin1Char(' ') + reply.errorMessage();
}

} // namespace

// m_bus is declared before m_mock, so it is set up before the mock object receives it. The three
// paths come from environment variables and are empty strings when unset.
FakeLogind::FakeLogind()
    : m_bus(PrivateBus::systemBus()),
      m_mock(m_bus, logindService, logindPath, QStringLiteral("fake logind")),
      m_policyDir(qEnvironmentVariable("ZELK_FAKE_LOGIND_POLICY_DIR")),
      m_template(qEnvironmentVariable("ZELK_FAKE_LOGIND_TEMPLATE")),
      m_logPath(qEnvironmentVariable("ZELK_FAKE_LOGIND_LOG")) {
}

bool FakeLogind::isRunning() const {
    // Asks the bus daemon whether the logind name has an owner, without calling logind itself.
    const QDBusMessage reply = callBus(QStringLiteral("NameHasOwner"), {logindService});
    return reply.arguments().value(0).toBool();
}

void FakeLogind::reset() {
    // The order matters: bus policies go first so that the following calls to logind are not
    // denied, and clearCalls comes last so that the ListInhibitors calls made while waiting are
    // not left in the record.
    allowAllAtBus();
    loadTemplate(true);
    waitForNoInhibitors();
    clearCalls();
}

QList<FakeLogind::Call> FakeLogind::calls() const {
    return m_mock.calls();
}

QStringList FakeLogind::callTexts() const {
    return m_mock.callTexts();
}

void FakeLogind::clearCalls() {
    m_mock.clearCalls();
    // Marks the current end of the log so that propertyReads skips everything before it; a missing
    // log file counts as size 0.
    m_logStart = QFileInfo(m_logPath).size();
}

// The mock writes a line before it answers, so a read that was answered is
// in the log. It answers a Get through its own GetAll, which it logs too:
// only the Gets count.
QStringList FakeLogind::propertyReads() const {
    QFile log(m_logPath);
    // A log that cannot be opened, or cannot be sought to the mark, aborts the program rather than
    // reading as no reads.
    if (!log.open(QIODevice::ReadOnly) || !log.seek(m_logStart)) {
        m_mock.fixtureBroken(QStringLiteral("reading the log ") + m_logPath, log.errorString());
    }
    QStringList reads;
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList words = line.split(QLatin1Char(' '));
        // Only lines of exactly four words with Get second count, and the first word is ignored;
        // e.g. x Get /p i.N gives /p i.N. The empty text after the last newline is dropped this
        // way too.
        if (words.size() == 4 && words[1] == QLatin1String("Get")) {
            reads << words[2] + QLatin1Char(' ') + words[3];
        }
    }
    return reads;
}

QDBusUnixFileDescriptor FakeLogind::inhibit(const QString &what, const QString &who,
                                            const QString &why, const QString &mode) {
    // Unlike the steering calls, this is an ordinary Inhibit call to the fake manager, so the mock
    // records it like any call from the code under test.
    QDBusMessage call = QDBusMessage::createMethodCall(
        logindService, logindPath, QLatin1String(managerInterface), QStringLiteral("Inhibit"));
    call.setArguments({what, who, why, mode});
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, fixtureTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_mock.fixtureBroken(QStringLiteral("Inhibit"), errorOf(reply));
    }
    // The returned descriptor holds the lock; a reply without arguments gives an invalid
    // descriptor.
    return reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
}

QString FakeLogind::addSession(const QString &id, uint uid, const QString &user, bool remote) {
    // The fifth AddSession argument is the negation of remote; Remote itself is set afterwards
    // through the properties interface on the returned path.
    const QString path = m_mock
                             .callMock(QStringLiteral("AddSession"),
                                       {id, QStringLiteral("seat0"), uid, user, !remote})
                             .arguments()
                             .value(0)
                             .toString();
    if (remote) {
        setSessionProperty(path, QStringLiteral("Remote"), true);
    }
    return path;
}

void FakeLogind::removeSession(const QString &id) {
    m_mock.callMock(QStringLiteral("RemoveSession"), {id});
}

void FakeLogind::setSessionProperty(const QString &path, const QString &name,
                                    const QVariant &value) {
    // The value is wrapped in QDBusVariant so that it goes out as a variant, which Properties.Set
    // takes as its third argument.
    QDBusMessage call = QDBusMessage::createMethodCall(
        logindService, path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Set"));
    call.setArguments({QStringLiteral("org.freedesktop.login1.Session"), name,
                       QVariant::fromValue(QDBusVariant(value))});
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, fixtureTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_mock.fixtureBroken(QStringLiteral("setting ") + name, errorOf(reply));
    }
}

void FakeLogind::replaceMethod(const QString &method, const QString &inSignature,
                               const QString &pythonCode, const QString &outSignature) {
    // Steers the mock rather than calling logind, so the method stays replaced on the manager
    // interface until the next loadTemplate.
    m_mock.addMethod(QLatin1String(managerInterface), method, inSignature, outSignature,
                     pythonCode);
}

void FakeLogind::failMethod(const QString &method, const QString &inSignature,
                            const QString &errorName, const QString &errorMessage) {
    m_mock.addFailingMethod(QLatin1String(managerInterface), method, inSignature, errorName,
                            errorMessage);
}

void FakeLogind::setWithFlagsMethods(bool present) {
    // Reloading the template also runs Reset, so any method replaced or failed before is dropped
    // along with the flag change.
    loadTemplate(present);
}

void FakeLogind::denyAtBus(const QString &method) {
    // One file per method, named deny-<method>.conf, so denying the same method twice rewrites one
    // file; ReloadConfig makes the bus daemon apply it at once.
    QFile policy(QDir(m_policyDir).filePath(QStringLiteral("deny-%1.conf").arg(method)));
    if (!policy.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_mock.fixtureBroken(QStringLiteral("writing ") + policy.fileName(), policy.errorString());
    }
    policy.write(QStringLiteral("<busconfig><policy context=\"default\">"
                                "<deny send_destination=\"%1\" send_interface=\"%2\" "
                                "send_member=\"%3\"/></policy></busconfig>\n")
                     .arg(logindService, QLatin1String(managerInterface), method)
                     .toUtf8());
    policy.close();
    callBus(QStringLiteral("ReloadConfig"));
}

void FakeLogind::allowAllAtBus() {
    QDir policyDir(m_policyDir);
    // Removes every .conf file in the policy folder, not only those denyAtBus wrote, and reloads
    // the bus only when something was there.
    const QStringList policies = policyDir.entryList({QStringLiteral("*.conf")}, QDir::Files);
    for (const QString &policy : policies) {
        policyDir.remove(policy);
    }
    if (!policies.isEmpty()) {
        callBus(QStringLiteral("ReloadConfig"));
    }
}

// Reset reloads the template with the parameters of the last AddTemplate,
// and drops every method replaced since.
void FakeLogind::loadTemplate(bool withFlags) {
    QVariantMap parameters;
    parameters.insert(QStringLiteral("WithFlags"), withFlags);
    // AddTemplate comes before Reset so that Reset reloads with the WithFlags value just given.
    m_mock.callMock(QStringLiteral("AddTemplate"), {m_template, parameters});
    m_mock.callMock(QStringLiteral("Reset"));
}

void FakeLogind::waitForNoInhibitors() {
    // logind drops a lock when it sees the descriptor closed, a moment after
    // the test closed it.
    QDeadlineTimer deadline(fixtureTimeoutMs);
    // Polls every 20 ms. The count is checked before the deadline, so at least one ListInhibitors
    // call is always made, and the fixture aborts only after a check made past 10 s still found a
    // lock.
    for (;;) {
        QDBusMessage call = QDBusMessage::createMethodCall(logindService, logindPath,
                                                           QLatin1String(managerInterface),
                                                           QStringLiteral("ListInhibitors"));
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, fixtureTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            m_mock.fixtureBroken(QStringLiteral("ListInhibitors"), errorOf(reply));
        }
        if (inhibitorCount(reply) == 0) {
            return;
        }
        if (deadline.hasExpired()) {
            m_mock.fixtureBroken(QStringLiteral("waiting for the locks to go"),
                                 QStringLiteral("a lock is still held"));
        }
        QThread::msleep(20);
    }
}

QDBusMessage FakeLogind::callBus(const QString &method, const QVariantList &arguments) const {
    // The bus daemon uses the same name, org.freedesktop.DBus, for its service and its interface.
    QDBusMessage call = QDBusMessage::createMethodCall(busService, busPath, busService, method);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, fixtureTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_mock.fixtureBroken(QStringLiteral("org.freedesktop.DBus.") + method, errorOf(reply));
    }
    return reply;
}

void FakeLogind::emitPrepareForSleep(bool start) {
    // EmitSignal takes the interface, the signal name, a signature and an argument list; signature
    // b with one bool gives PrepareForSleep(start).
    m_mock.callMock(QStringLiteral("EmitSignal"),
                    {QLatin1String(managerInterface), QStringLiteral("PrepareForSleep"),
                     QStringLiteral("b"), QVariant::fromValue(QVariantList{start})});
}
