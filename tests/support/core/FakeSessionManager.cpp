#include "FakeSessionManager.h"

#include "PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QThread>

namespace {

constexpr int fixtureTimeoutMs = 10000;

} // namespace

FakeSessionManager::FakeSessionManager(const QString &service, const QString &path,
                                       const QString &interface)
    : m_service(service), m_path(path), m_interface(interface), m_bus(PrivateBus::sessionBus()),
      m_mock(m_bus, service, path, QStringLiteral("fake session manager")) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                     service, path, interface});
    const QDeadlineTimer deadline(fixtureTimeoutMs);
    while (!m_bus.interface()->isServiceRegistered(service)) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
            PrivateBus::abortTests(
                QStringLiteral("the fake session manager %1 did not start").arg(service));
        }
        QThread::msleep(20);
    }
}

FakeSessionManager::~FakeSessionManager() {
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
    // The name must be gone before the next test looks for managers.
    const QDeadlineTimer deadline(fixtureTimeoutMs);
    while (m_bus.interface()->isServiceRegistered(m_service) && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
}

void FakeSessionManager::addMethod(const QString &method, const QString &inSignature,
                                   const QString &pythonCode) {
    m_mock.addMethod(m_interface, method, inSignature, QString(), pythonCode);
}

void FakeSessionManager::addFailingMethod(const QString &method, const QString &inSignature,
                                          const QString &errorName, const QString &errorMessage) {
    m_mock.addFailingMethod(m_interface, method, inSignature, errorName, errorMessage);
}

QStringList FakeSessionManager::callTexts() const {
    return m_mock.callTexts();
}
