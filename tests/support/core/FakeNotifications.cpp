// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeNotifications.h"

#include "PrivateBus.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QTest>

namespace {

// The well-known name, object and interface of the desktop notification service; the mock object,
// the signals it emits and the readiness check all use them.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// The bus daemon's own name and object, asked by isRunning whether the notification name has an
// owner.
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
// start waits twice this, stop waits this long for the name to leave the bus, and every
// NameHasOwner call is given it as its reply timeout.
constexpr int fixtureTimeoutMs = 10000;

} // namespace

// Members are built in declaration order, so m_bus is the proved private session bus before m_mock
// is given it; PrivateBus::sessionBus aborts the program otherwise.
FakeNotifications::FakeNotifications()
    : m_bus(PrivateBus::sessionBus()),
      m_mock(m_bus, service, path, QStringLiteral("fake notification service")) {
}

// stop returns at once when the process never started or has already ended, so destroying a
// fixture that was never started sends nothing.
FakeNotifications::~FakeNotifications() {
    stop();
}

void FakeNotifications::start() {
    // Advertises actions, and markup, which the notice must not be read as.
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The notification_daemon template takes its parameters as one JSON object; the capabilities
    // are a single space-separated string inside it.
    m_service.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                     QStringLiteral("--template"), QStringLiteral("notification_daemon"),
                     QStringLiteral("--parameters"),
                     QStringLiteral(R"({"capabilities": "actions body body-markup"})")});
    // The wait ends only when the name has an owner; if the process ends first or 20000 ms pass,
    // the fixture is reported broken with the process's error text.
    QDeadlineTimer deadline(fixtureTimeoutMs * 2);
    while (!isRunning()) {
        if (m_service.state() == QProcess::NotRunning || deadline.hasExpired()) {
            m_mock.fixtureBroken(QStringLiteral("start"), m_service.errorString());
        }
        // qWait runs the event loop between the 20 ms polls, so queued bus traffic is still
        // handled while waiting.
        QTest::qWait(20);
    }
}

void FakeNotifications::stop() {
    if (m_service.state() == QProcess::NotRunning) {
        return;
    }
    // SIGTERM first; a process still alive after 5000 ms gets SIGKILL and a second wait with Qt's
    // default timeout.
    m_service.terminate();
    if (!m_service.waitForFinished(5000)) {
        m_service.kill();
        m_service.waitForFinished();
    }
    // The name can outlive the process for a moment; without this wait, the next start would see
    // the old owner and return before its own service is up.
    QDeadlineTimer deadline(fixtureTimeoutMs);
    while (isRunning() && !deadline.hasExpired()) {
        QTest::qWait(20);
    }
}

QList<FakeNotifications::Call> FakeNotifications::calls() const {
    return m_mock.calls();
}

// Each poll rereads the whole record, so the result is the earliest matching call, not the newest:
// two Notify calls give the first one's arguments. qWaitFor's result is dropped because an empty
// list already says no call came.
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
    return m_mock.hasCall(method);
}

void FakeNotifications::clearCalls() {
    m_mock.clearCalls();
}

// EmitSignal takes interface, signal name, signature and arguments; "us" must match the list's
// order, a uint32 id then a string key.
void FakeNotifications::invokeAction(uint id, const QString &actionKey) {
    m_mock.callMock(QStringLiteral("EmitSignal"),
                    {interface, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                     QVariant::fromValue(QVariantList{id, actionKey})});
}

// "uu": both the notice id and the close reason go as uint32.
void FakeNotifications::closeNotice(uint id, uint reason) {
    m_mock.callMock(QStringLiteral("EmitSignal"),
                    {interface, QStringLiteral("NotificationClosed"), QStringLiteral("uu"),
                     QVariant::fromValue(QVariantList{id, reason})});
}

// Only Notify calls are kept, in the order the record holds them.
QList<QVariantList> FakeNotifications::notifyCalls() const {
    QList<QVariantList> notifies;
    for (const Call &call : calls()) {
        if (call.method == QLatin1String("Notify")) {
            notifies << call.arguments;
        }
    }
    return notifies;
}

void FakeNotifications::replaceMethod(const QString &method, const QString &inSignature,
                                      const QString &outSignature, const QString &pythonCode) {
    m_mock.addMethod(interface, method, inSignature, outSignature, pythonCode);
}

// A failed or timed-out call has no arguments, so value(0) is an invalid QVariant and toBool gives
// false: any bus error counts as not running.
bool FakeNotifications::isRunning() const {
    const QDBusMessage reply =
        m_bus.call(QDBusMessage::createMethodCall(busService, busPath, busService,
                                                  QStringLiteral("NameHasOwner"))
                       << service,
                   QDBus::Block, fixtureTimeoutMs);
    return reply.arguments().value(0).toBool();
}
