#include "FakeNotifications.h"

#include "PrivateBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
constexpr int fixtureTimeoutMs = 10000;

[[noreturn]] void fixtureBroken(const QString &what, const QString &detail) {
    std::fprintf(stderr, "*** FATAL: fake notification service: %s: %s\n", qUtf8Printable(what),
                 qUtf8Printable(detail));
    std::abort();
}

} // namespace

FakeNotifications::FakeNotifications() : m_bus(PrivateBus::sessionBus()) {
}

FakeNotifications::~FakeNotifications() {
    stop();
}

void FakeNotifications::start() {
    // Advertises actions, and markup, which the notice must not be read as.
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_service.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                     QStringLiteral("--template"), QStringLiteral("notification_daemon"),
                     QStringLiteral("--parameters"),
                     QStringLiteral(R"({"capabilities": "actions body body-markup"})")});
    QDeadlineTimer deadline(fixtureTimeoutMs * 2);
    while (!isRunning()) {
        if (m_service.state() == QProcess::NotRunning || deadline.hasExpired()) {
            fixtureBroken(QStringLiteral("start"), m_service.errorString());
        }
        QTest::qWait(20);
    }
}

void FakeNotifications::stop() {
    if (m_service.state() == QProcess::NotRunning) {
        return;
    }
    m_service.terminate();
    if (!m_service.waitForFinished(5000)) {
        m_service.kill();
        m_service.waitForFinished();
    }
    QDeadlineTimer deadline(fixtureTimeoutMs);
    while (isRunning() && !deadline.hasExpired()) {
        QTest::qWait(20);
    }
}

QList<FakeNotifications::Call> FakeNotifications::calls() const {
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

QVariantList FakeNotifications::waitForCall(const QString &method, int timeoutMs) const {
    QVariantList arguments;
    (void)QTest::qWaitFor(
        [&] {
            for (const Call &call : calls()) {
                if (call.method == method) {
                    arguments = call.arguments;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return arguments;
}

bool FakeNotifications::hasCall(const QString &method) const {
    for (const Call &call : calls()) {
        if (call.method == method) {
            return true;
        }
    }
    return false;
}

void FakeNotifications::clearCalls() {
    callMock(QStringLiteral("ClearCalls"));
}

void FakeNotifications::invokeAction(uint id, const QString &actionKey) {
    callMock(QStringLiteral("EmitSignal"),
             {interface, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
              QVariant::fromValue(QVariantList{id, actionKey})});
}

void FakeNotifications::replaceMethod(const QString &method, const QString &inSignature,
                                      const QString &outSignature, const QString &pythonCode) {
    callMock(QStringLiteral("AddMethod"),
             {interface, method, inSignature, outSignature, pythonCode});
}

QDBusMessage FakeNotifications::callMock(const QString &method,
                                         const QVariantList &arguments) const {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, mockInterface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, fixtureTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        fixtureBroken(QStringLiteral("Mock.") + method,
                      reply.errorName() + QLatin1String(" ") + reply.errorMessage());
    }
    return reply;
}

bool FakeNotifications::isRunning() const {
    const QDBusMessage reply =
        m_bus.call(QDBusMessage::createMethodCall(busService, busPath, busService,
                                                  QStringLiteral("NameHasOwner"))
                       << service,
                   QDBus::Block, fixtureTimeoutMs);
    return reply.arguments().value(0).toBool();
}
