// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeSessionManager.h"

#include "PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDeadlineTimer>
#include <QThread>

// A method of dbusmock's AddObject, marshalled as (ssss): name, in and out
// signatures, Python code.
struct FakeServiceMethod {
    QString name;
    QString inSignature;
    QString outSignature;
    QString code;
};
// With this, QVariant::fromValue can hold the structure, and the qDBusRegisterMetaType calls in
// the constructor can give it a D-Bus signature.
Q_DECLARE_METATYPE(FakeServiceMethod)

QDBusArgument &operator<<(QDBusArgument &argument, const FakeServiceMethod &method) {
    argument.beginStructure();
    argument << method.name << method.inSignature << method.outSignature << method.code;
    argument.endStructure();
    return argument;
}

// Only operator<< is used to send, but qDBusRegisterMetaType needs both operators to compile.
const QDBusArgument &operator>>(const QDBusArgument &argument, FakeServiceMethod &method) {
    argument.beginStructure();
    argument >> method.name >> method.inSignature >> method.outSignature >> method.code;
    argument.endStructure();
    return argument;
}

namespace {

constexpr int fixtureTimeoutMs = 10000;

} // namespace

// Members are initialised in their declared order, so m_bus is checked (and the program aborted if
// it is not private) before the Python process is started.
FakeSessionManager::FakeSessionManager(const QString &service, const QString &path,
                                       const QString &interface)
    : m_service(service), m_path(path), m_interface(interface), m_bus(PrivateBus::sessionBus()),
      m_mock(m_bus, service, path, QStringLiteral("fake session manager")) {
    // Registering the list as well as the structure lets AddObject's method list marshal as
    // a(ssss).
    qDBusRegisterMetaType<FakeServiceMethod>();
    qDBusRegisterMetaType<QList<FakeServiceMethod>>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child inherits the test's environment without the system bus address; with --session it
    // uses the session bus named in DBUS_SESSION_BUS_ADDRESS.
    environment.remove(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // dbusmock takes the bus name, object path and interface as positional arguments.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                     service, path, interface});
    // msleep blocks without an event loop; isServiceRegistered is a blocking call, so polling
    // still works. A dead process or 10000 ms without the name aborts the whole program.
    const QDeadlineTimer deadline(fixtureTimeoutMs);
    while (!m_bus.interface()->isServiceRegistered(service)) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
            PrivateBus::abortTests(
                QStringLiteral("the fake session manager %1 did not start").arg(service));
        }
        QThread::msleep(20);
    }
}

// SIGTERM, then SIGKILL if the process has not ended within 5000 ms.
FakeSessionManager::~FakeSessionManager() {
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
    // The name must be gone before the next test looks for managers.
    const QDeadlineTimer deadline(fixtureTimeoutMs);
    // The wait ends when the name is gone or after 10000 ms, whichever comes first.
    while (m_bus.interface()->isServiceRegistered(m_service) && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
}

void FakeSessionManager::addMethod(const QString &method, const QString &inSignature,
                                   const QString &pythonCode) {
    // An empty out signature means the method returns nothing.
    m_mock.addMethod(m_interface, method, inSignature, QString(), pythonCode);
}

void FakeSessionManager::addMethod(const QString &method, const QString &inSignature,
                                   const QString &outSignature, const QString &pythonCode) {
    m_mock.addMethod(m_interface, method, inSignature, outSignature, pythonCode);
}

void FakeSessionManager::addObject(const QString &path, const QString &interface,
                                   const QList<QStringList> &methods) {
    QList<FakeServiceMethod> list;
    // Fields are taken by position, and missing ones become empty through value(): {"Foo", "s"}
    // becomes ("Foo", "s", "", "").
    for (const QStringList &method : methods) {
        list.append({method.value(0), method.value(1), method.value(2), method.value(3)});
    }
    // AddObject's arguments are path, interface, a property map (left empty here) and the method
    // list.
    m_mock.callMock(QStringLiteral("AddObject"),
                    {path, interface, QVariantMap(), QVariant::fromValue(list)});
}

void FakeSessionManager::addFailingMethod(const QString &method, const QString &inSignature,
                                          const QString &errorName, const QString &errorMessage) {
    m_mock.addFailingMethod(m_interface, method, inSignature, errorName, errorMessage);
}

void FakeSessionManager::emitSignal(const QString &name, const QString &signature,
                                    const QVariantList &arguments) {
    // The signal always comes from the manager's own interface; the signature must describe the
    // arguments in order.
    m_mock.callMock(QStringLiteral("EmitSignal"),
                    {m_interface, name, signature, QVariant::fromValue(arguments)});
}

QStringList FakeSessionManager::callTexts() const {
    return m_mock.callTexts();
}
