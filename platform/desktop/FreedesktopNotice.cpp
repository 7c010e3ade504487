// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/FreedesktopNotice.h"

#include "platform/dbus/BusConnector.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString actionKey = QStringLiteral("cancel");
// NotificationClosed's reason when the person dismissed the notice.
constexpr uint dismissedByThePerson = 2;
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

FreedesktopNotice::FreedesktopNotice(int timeoutMs) : m_timeoutMs(timeoutMs) {
}

// The connection is shared with the rest of Zelk and stays; only this
// notifier's interest in its signals goes. An attempt still under way ends
// unheard: its answer goes to this object.
FreedesktopNotice::~FreedesktopNotice() {
    withdraw();
    unsubscribe();
}

void FreedesktopNotice::show(const Content &content, std::function<void()> onAction) {
    withdraw();
    m_content = content;
    m_onAction = std::move(onAction);
    m_wanted = true;
    m_dismissed = false;
    if (m_connected && !bus().isConnected()) {
        // The bus went away since; a new one may be there now, and
        // BusConnector makes the connection anew.
        m_connected = false;
    }
    if (m_connected) {
        askCapabilities();
    } else {
        connectToBus();
    }
}

void FreedesktopNotice::update(const QString &text) {
    if (!m_wanted || text == m_content.text) {
        return;
    }
    m_content.text = text;
    // Before the notice is first sent, and while the service answers, the
    // newest text waits: it goes once the answer is in (noticeShown).
    if (m_shownText.isNull() || m_notifying || m_dismissed) {
        return;
    }
    // Replaces the notice; one that the service closed on its own comes back.
    notify();
}

void FreedesktopNotice::withdraw() {
    ++m_showing;
    m_wanted = false;
    m_notifying = false;
    m_shownText = QString();
    m_onAction = nullptr;
    if (m_id != 0) {
        close(m_id);
        m_id = 0;
    }
}

void FreedesktopNotice::connectToBus() {
    if (m_connecting) {
        return; // the attempt under way goes on with the wanted notice
    }
    m_connecting = true;
    BusConnector::connect(BusConnector::Bus::Session, m_timeoutMs, this,
                          [this](const BusConnector::Result &result) {
                              m_connecting = false;
                              if (result.kind != BusConnector::Result::Kind::Connected) {
                                  return;
                              }
                              subscribe(*result.connection);
                              m_connected = true;
                              if (m_wanted) {
                                  askCapabilities();
                              }
                          });
}

// The signals are taken from any sender, which asks the bus nothing; only
// those of the service that showed the notice count.
void FreedesktopNotice::subscribe(QDBusConnection connection) {
    connection.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                       SLOT(actionInvoked(uint, QString, QDBusMessage)));
    connection.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                       SLOT(notificationClosed(uint, uint, QDBusMessage)));
}

void FreedesktopNotice::unsubscribe() {
    if (!m_connected) {
        return;
    }
    QDBusConnection connection = bus();
    connection.disconnect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                          SLOT(actionInvoked(uint, QString, QDBusMessage)));
    connection.disconnect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                          SLOT(notificationClosed(uint, uint, QDBusMessage)));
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
            m_readsMarkup = QDBusPendingReply<QStringList>(*call).value().contains(
                QLatin1String("body-markup"));
            notify();
        }
    });
}

void FreedesktopNotice::notify() {
    m_shownText = m_content.text;
    m_notifying = true;
    const QString body = m_readsMarkup ? m_content.text.toHtmlEscaped() : m_content.text;
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(criticalUrgency));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("zelk"));
    const QVariantList arguments = {
        appName,         m_id,        QStringLiteral("zelk"),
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
    if (showing != m_showing || !m_wanted) {
        if (!call->isError()) {
            close(QDBusPendingReply<uint>(*call).value()); // withdrawn while it was on its way
        }
        return;
    }
    m_notifying = false;
    if (call->isError()) {
        return;
    }
    m_id = QDBusPendingReply<uint>(*call).value();
    m_server = call->reply().service();
    if (m_content.text != m_shownText) {
        notify(); // the text moved on while the service answered
    }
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

// Closed by the service (dismissed, expired, or after its action): nothing
// left to withdraw.
void FreedesktopNotice::notificationClosed(uint id, uint reason, const QDBusMessage &message) {
    if (m_id != 0 && id == m_id && message.service() == m_server) {
        m_id = 0;
        m_dismissed = reason == dismissedByThePerson;
    }
}

void FreedesktopNotice::close(uint id) {
    bus().send(callTo(QStringLiteral("CloseNotification"), {id}));
}

QDBusConnection FreedesktopNotice::bus() const {
    return QDBusConnection(BusConnector::nameOf(BusConnector::Bus::Session));
}

} // namespace platform
