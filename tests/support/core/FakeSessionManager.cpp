#include "FakeSessionManager.h"

#include "PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString busService = QStringLiteral("org.freedesktop.DBus");
constexpr int fixtureTimeoutMs = 10000;

QString argumentText(const QVariant &argument) {
    if (argument.userType() == qMetaTypeId<QDBusArgument>()) {
        return QStringLiteral("<%1>").arg(argument.value<QDBusArgument>().currentSignature());
    }
    return argument.toString();
}

} // namespace

FakeSessionManager::FakeSessionManager(const QString &service, const QString &path,
                                       const QString &interface)
    : m_service(service), m_path(path), m_interface(interface), m_bus(PrivateBus::sessionBus()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"));
    m_mock.setProcessEnvironment(environment);
    m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_mock.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                  service, path, interface});
    const QDeadlineTimer deadline(fixtureTimeoutMs);
    while (!m_bus.interface()->isServiceRegistered(service)) {
        if (deadline.hasExpired() || m_mock.state() == QProcess::NotRunning) {
            PrivateBus::abortTests(
                QStringLiteral("the fake session manager %1 did not start").arg(service));
        }
        QThread::msleep(20);
    }
}

FakeSessionManager::~FakeSessionManager() {
    m_mock.terminate();
    if (!m_mock.waitForFinished(5000)) {
        m_mock.kill();
        m_mock.waitForFinished();
    }
    // The name must be gone before the next test looks for managers.
    const QDeadlineTimer deadline(fixtureTimeoutMs);
    while (m_bus.interface()->isServiceRegistered(m_service) && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
}

void FakeSessionManager::addMethod(const QString &method, const QString &inSignature,
                                   const QString &pythonCode) {
    callMock(QStringLiteral("AddMethod"),
             {m_interface, method, inSignature, QString(), pythonCode});
}

void FakeSessionManager::addFailingMethod(const QString &method, const QString &inSignature,
                                          const QString &errorName, const QString &errorMessage) {
    addMethod(method, inSignature,
              QStringLiteral("raise dbus.exceptions.DBusException('%1', name='%2')")
                  .arg(errorMessage, errorName));
}

QStringList FakeSessionManager::callTexts() const {
    const QDBusMessage reply = callMock(QStringLiteral("GetCalls"));
    QStringList texts;
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        quint64 timestamp = 0;
        QString method;
        QVariantList arguments;
        list.beginStructure();
        list >> timestamp >> method >> arguments;
        list.endStructure();
        QStringList shown;
        for (const QVariant &argument : arguments) {
            shown << argumentText(argument);
        }
        texts << method + QLatin1Char('(') + shown.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    list.endArray();
    return texts;
}

QDBusMessage FakeSessionManager::callMock(const QString &method,
                                          const QVariantList &arguments) const {
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path, mockInterface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, fixtureTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "*** FATAL: fake session manager: Mock.%s failed: %s %s\n",
                     qUtf8Printable(method), qUtf8Printable(reply.errorName()),
                     qUtf8Printable(reply.errorMessage()));
        std::abort();
    }
    return reply;
}
