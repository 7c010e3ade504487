// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session/ChangeReceiver.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

ChangeReceiver::ChangeReceiver(const QString &service) : m_service(service) {
}

// No sender is named: QtDBus would ask the bus for the owner and wait.
bool ChangeReceiver::subscribe(QDBusConnection bus, const QList<ChangeSignal> &changeSignals) {
    // The list is kept for propertiesChanged, which checks each incoming signal against it.
    m_signals = changeSignals;
    // The match on the first argument lets only changes of this one name arrive. Whether the bus
    // sent the signal is checked later in nameOwnerChanged.
    bool subscribed = bus.connect(
        QString(), busPath, busService, QStringLiteral("NameOwnerChanged"), QStringList{m_service},
        QString(), this, SLOT(nameOwnerChanged(QString, QString, QString, QDBusMessage)));
    for (const ChangeSignal &change : changeSignals) {
        if (change.properties.isEmpty()) {
            // connect comes first in the && so that it always runs, while subscribed turns false
            // for good once any single subscription fails.
            subscribed = bus.connect(QString(), change.path, change.interface, change.name, this,
                                     SLOT(changed())) &&
                         subscribed;
        } else {
            // The bus filters PropertiesChanged by its first argument, the interface name. Which
            // properties matter is decided when a signal arrives.
            subscribed = bus.connect(QString(), change.path, propertiesInterface,
                                     QStringLiteral("PropertiesChanged"),
                                     QStringList{change.interface}, QString(), this,
                                     SLOT(propertiesChanged(QString, QVariantMap, QStringList))) &&
                         subscribed;
        }
    }
    return subscribed;
}

ChangeReceiver::News ChangeReceiver::take() {
    // This delivers the signals QtDBus posted to this object, so take works on a thread without a
    // running event loop. It then hands over what came and starts afresh.
    QCoreApplication::sendPostedEvents(this);
    return std::exchange(m_news, News{});
}

void ChangeReceiver::changed() {
    m_news.changed = true;
}

void ChangeReceiver::propertiesChanged(const QString &interface,
                                       const QVariantMap &changedProperties,
                                       const QStringList &invalidated) {
    // A signal counts only when it is for a watched interface and changes or invalidates one of
    // that entry's listed properties. For example, a change to BlockInhibited counts, while one to
    // another property of the same interface does not.
    for (const ChangeSignal &change : std::as_const(m_signals)) {
        if (change.interface != interface) {
            continue;
        }
        const bool watched = std::any_of(
            change.properties.cbegin(), change.properties.cend(), [&](const QString &property) {
                return changedProperties.contains(property) || invalidated.contains(property);
            });
        // Once set, changed stays set until take().
        m_news.changed = m_news.changed || watched;
    }
}

// Only the bus itself tells who owns a name; the same signal from anyone else
// would only fill the log.
void ChangeReceiver::nameOwnerChanged(const QString &name, const QString &oldOwner,
                                      const QString &newOwner, const QDBusMessage &message) {
    if (message.service() == busService && name == m_service) {
        m_news.changed = true;
        // Only the latest handover is kept. An empty owner is written as "nobody", for example
        // ":1.5 -> nobody" when the service leaves the bus.
        m_news.ownerChange = QStringLiteral("%1 -> %2")
                                 .arg(oldOwner.isEmpty() ? QStringLiteral("nobody") : oldOwner,
                                      newOwner.isEmpty() ? QStringLiteral("nobody") : newOwner);
    }
}

} // namespace platform
