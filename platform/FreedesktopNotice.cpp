#include "platform/FreedesktopNotice.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QThread>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString actionKey = QStringLiteral("cancel");
const QString appName = QStringLiteral("Zelk");
// Critical: the service keeps the notice up until it is closed.
constexpr uchar criticalUrgency = 2;
constexpr int neverExpires = 0;

QDBusMessage callTo(const QString &method, const QVariantList &arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return call;
}

} // namespace

FreedesktopNotice::FreedesktopNotice(int timeoutMs)
    : m_timeoutMs(timeoutMs),
      m_connectionName(
          QStringLiteral("zelk-desktop-notice-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {
}

// A connection attempt still under way is waited for: its thread must not
// outlive this object.
FreedesktopNotice::~FreedesktopNotice() {
    withdraw();
    if (m_connecting) {
        m_connecting->wait();
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void FreedesktopNotice::show(const Content &content, std::function<void()> onAction) {
    withdraw();
    m_content = content;
    m_onAction = std::move(onAction);
    m_wanted = true;
    if (m_connected && !bus().isConnected()) {
        // The bus went away since; a new one may be there now.
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_connected = false;
    }
    if (m_connected) {
        askCapabilities();
    } else {
        connectToBus();
    }
}

void FreedesktopNotice::withdraw() {
    ++m_showing;
    m_wanted = false;
    m_onAction = nullptr;
    if (m_id != 0) {
        close(m_id);
        m_id = 0;
    }
}

void FreedesktopNotice::connectToBus() {
    if (m_connecting) {
        return; // connectionAttemptDone() goes on with the wanted notice
    }
    const QString name = m_connectionName;
    m_connecting.reset(QThread::create(
        [name] { QDBusConnection::connectToBus(QDBusConnection::SessionBus, name); }));
    connect(m_connecting.get(), &QThread::finished, this,
            &FreedesktopNotice::connectionAttemptDone);
    m_connecting->start();
}

// The signals are taken from any sender, which asks the bus nothing; only
// those of the service that showed the notice count.
void FreedesktopNotice::connectionAttemptDone() {
    m_connecting->wait();
    m_connecting.reset();
    QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        QDBusConnection::disconnectFromBus(m_connectionName);
        return;
    }
    connection.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                       SLOT(actionInvoked(uint, QString, QDBusMessage)));
    connection.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                       SLOT(notificationClosed(uint, uint, QDBusMessage)));
    m_connected = true;
    if (m_wanted) {
        askCapabilities();
    }
}

// The text must not be read as markup by a service that reads markup, and
// must not show escapes where a service does not.
void FreedesktopNotice::askCapabilities() {
    auto *call = new QDBusPendingCallWatcher(
        bus().asyncCall(callTo(QStringLiteral("GetCapabilities")), m_timeoutMs), this);
    const quint64 showing = m_showing;
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call, showing] {
        call->deleteLater();
        if (showing == m_showing && m_wanted && !call->isError()) {
            notify(QDBusPendingReply<QStringList>(*call).value());
        }
    });
}

void FreedesktopNotice::notify(const QStringList &capabilities) {
    const QString body = capabilities.contains(QLatin1String("body-markup"))
                             ? m_content.text.toHtmlEscaped()
                             : m_content.text;
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(criticalUrgency));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("zelk"));
    const QVariantList arguments = {
        appName,         0U,          QStringLiteral("zelk"),
        m_content.title, body,        QStringList{actionKey, m_content.actionLabel},
        hints,           neverExpires};
    auto *call = new QDBusPendingCallWatcher(
        bus().asyncCall(callTo(QStringLiteral("Notify"), arguments), m_timeoutMs), this);
    const quint64 showing = m_showing;
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, call, showing] { noticeShown(call, showing); });
}

void FreedesktopNotice::noticeShown(QDBusPendingCallWatcher *call, quint64 showing) {
    call->deleteLater();
    if (call->isError()) {
        return;
    }
    const uint id = QDBusPendingReply<uint>(*call).value();
    if (showing != m_showing || !m_wanted) {
        close(id); // withdrawn while it was on its way
        return;
    }
    m_id = id;
    m_server = call->reply().service();
}

void FreedesktopNotice::actionInvoked(uint id, const QString &key, const QDBusMessage &message) {
    if (m_id == 0 || id != m_id || key != actionKey || message.service() != m_server) {
        return;
    }
    const std::function<void()> onAction = std::exchange(m_onAction, nullptr);
    if (onAction) {
        onAction();
    }
}

// Closed by the service (dismissed, or after its action): nothing left to
// withdraw.
void FreedesktopNotice::notificationClosed(uint id, uint, const QDBusMessage &message) {
    if (m_id != 0 && id == m_id && message.service() == m_server) {
        m_id = 0;
    }
}

void FreedesktopNotice::close(uint id) {
    bus().send(callTo(QStringLiteral("CloseNotification"), {id}));
}

QDBusConnection FreedesktopNotice::bus() const {
    return QDBusConnection(m_connectionName);
}
