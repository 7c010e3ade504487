#include "FakeLogind.h"

#include "PrivateBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
constexpr int fixtureTimeoutMs = 10000;

[[noreturn]] void fixtureBroken(const QString &what, const QDBusMessage &reply) {
    std::fprintf(stderr, "*** FATAL: fake logind fixture: %s failed: %s %s\n", qUtf8Printable(what),
                 qUtf8Printable(reply.errorName()), qUtf8Printable(reply.errorMessage()));
    std::abort();
}

// A Python string literal holding text, whatever it contains.
QString pythonString(const QString &text) {
    QString literal = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'')) {
            literal += QLatin1Char('\\');
            literal += c;
        } else if (c == QLatin1Char('\n')) {
            literal += QLatin1String("\\n");
        } else {
            literal += c;
        }
    }
    return literal + QLatin1Char('\'');
}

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

QString argumentText(const QVariant &value) {
    if (value.metaType() == QMetaType::fromType<bool>()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return value.toString();
}

} // namespace

FakeLogind::FakeLogind()
    : m_bus(PrivateBus::systemBus()),
      m_policyDir(qEnvironmentVariable("ZELK_FAKE_LOGIND_POLICY_DIR")),
      m_template(qEnvironmentVariable("ZELK_FAKE_LOGIND_TEMPLATE")) {
}

bool FakeLogind::isRunning() const {
    const QDBusMessage reply = callBus(QStringLiteral("NameHasOwner"), {logindService});
    return reply.arguments().value(0).toBool();
}

void FakeLogind::reset() {
    allowAllAtBus();
    loadTemplate(true);
    waitForNoInhibitors();
    clearCalls();
}

QList<FakeLogind::Call> FakeLogind::calls() const {
    const QDBusMessage reply = callMock(QStringLiteral("GetCalls"));
    QList<Call> calls;
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        quint64 timestamp = 0;
        Call call;
        list.beginStructure();
        list >> timestamp >> call.method >> call.arguments;
        list.endStructure();
        calls.append(call);
    }
    list.endArray();
    return calls;
}

QStringList FakeLogind::callTexts() const {
    QStringList texts;
    for (const Call &call : calls()) {
        QStringList arguments;
        for (const QVariant &argument : call.arguments) {
            arguments << argumentText(argument);
        }
        texts << call.method + QLatin1Char('(') + arguments.join(QLatin1Char(',')) +
                     QLatin1Char(')');
    }
    return texts;
}

void FakeLogind::clearCalls() {
    callMock(QStringLiteral("ClearCalls"));
}

QDBusUnixFileDescriptor FakeLogind::inhibit(const QString &what, const QString &who,
                                            const QString &why, const QString &mode) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        logindService, logindPath, QLatin1String(managerInterface), QStringLiteral("Inhibit"));
    call.setArguments({what, who, why, mode});
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, fixtureTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        fixtureBroken(QStringLiteral("Inhibit"), reply);
    }
    return reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
}

void FakeLogind::replaceMethod(const QString &method, const QString &inSignature,
                               const QString &pythonCode) {
    callMock(QStringLiteral("AddMethod"),
             {QLatin1String(managerInterface), method, inSignature, QString(), pythonCode});
}

void FakeLogind::failMethod(const QString &method, const QString &inSignature,
                            const QString &errorName, const QString &errorMessage) {
    replaceMethod(method, inSignature,
                  QStringLiteral("raise dbus.exceptions.DBusException(%1, name=%2)")
                      .arg(pythonString(errorMessage), pythonString(errorName)));
}

void FakeLogind::setWithFlagsMethods(bool present) {
    loadTemplate(present);
}

void FakeLogind::denyAtBus(const QString &method) {
    QFile policy(QDir(m_policyDir).filePath(QStringLiteral("deny-%1.conf").arg(method)));
    if (!policy.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fixtureBroken(QStringLiteral("writing ") + policy.fileName(), QDBusMessage());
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
    callMock(QStringLiteral("AddTemplate"), {m_template, parameters});
    callMock(QStringLiteral("Reset"));
}

void FakeLogind::waitForNoInhibitors() {
    // logind drops a lock when it sees the descriptor closed, a moment after
    // the test closed it.
    QDeadlineTimer deadline(fixtureTimeoutMs);
    for (;;) {
        QDBusMessage call = QDBusMessage::createMethodCall(logindService, logindPath,
                                                           QLatin1String(managerInterface),
                                                           QStringLiteral("ListInhibitors"));
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, fixtureTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            fixtureBroken(QStringLiteral("ListInhibitors"), reply);
        }
        if (inhibitorCount(reply) == 0) {
            return;
        }
        if (deadline.hasExpired()) {
            fixtureBroken(QStringLiteral("waiting for the locks to go"), reply);
        }
        QThread::msleep(20);
    }
}

QDBusMessage FakeLogind::callMock(const QString &method, const QVariantList &arguments) const {
    QDBusMessage call =
        QDBusMessage::createMethodCall(logindService, logindPath, mockInterface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, fixtureTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        fixtureBroken(QStringLiteral("Mock.") + method, reply);
    }
    return reply;
}

QDBusMessage FakeLogind::callBus(const QString &method, const QVariantList &arguments) const {
    QDBusMessage call = QDBusMessage::createMethodCall(busService, busPath, busService, method);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, fixtureTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        fixtureBroken(QStringLiteral("org.freedesktop.DBus.") + method, reply);
    }
    return reply;
}
