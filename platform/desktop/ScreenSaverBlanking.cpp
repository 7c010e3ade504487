// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/ScreenSaverBlanking.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QStringList>

namespace platform {

namespace {

// Both interfaces are subscribed to. With both present, the screen counts as blanked while any
// sender of either says so.
const QStringList screenSaverInterfaces = {QStringLiteral("org.freedesktop.ScreenSaver"),
                                           QStringLiteral("org.gnome.ScreenSaver")};
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");

} // namespace

ScreenSaverBlanking::ScreenSaverBlanking(QObject *parent) : ScreenBlanking(parent) {
}

// No sender and no path are named: the desktops differ in both, and a named
// sender would make QtDBus ask the bus for its owner and wait.
bool ScreenSaverBlanking::listen(const QDBusConnection &bus) {
    if (!bus.isConnected()) {
        return false;
    }
    // QDBusConnection::connect is not const, so the const reference is copied.
    QDBusConnection connection = bus;
    m_senderWatch = new QDBusServiceWatcher(this);
    m_senderWatch->setConnection(connection);
    // Only unregistration is watched, since a sender leaving the bus ends its blanking.
    m_senderWatch->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_senderWatch, &QDBusServiceWatcher::serviceUnregistered, this,
            &ScreenSaverBlanking::senderLeft);
    // Becomes false if either subscription fails, though the one that succeeded stays in place.
    bool subscribed = true;
    for (const QString &interface : screenSaverInterfaces) {
        subscribed &=
            connection.connect(QString(), QString(), interface, QStringLiteral("ActiveChanged"),
                               this, SLOT(activeChanged(bool, QDBusMessage)));
    }
    return subscribed;
}

void ScreenSaverBlanking::activeChanged(bool active, const QDBusMessage &message) {
    const QString sender = message.service();
    // A signal without a sender could never be cleared by a later false or by a departure, so it
    // is ignored.
    if (sender.isEmpty()) {
        return;
    }
    // The set is changed on a copy so that setBlankedBy can compare the state before and after. A
    // repeated true or an unmatched false leaves it as it was.
    QSet<QString> senders = m_blankedBy;
    if (active) {
        senders.insert(sender);
        m_senderWatch->addWatchedService(sender);
        askWhetherStillThere(sender);
    } else {
        senders.remove(sender);
        m_senderWatch->removeWatchedService(sender);
    }
    setBlankedBy(senders);
}

// A sender that left before the watch was in place would never be seen
// leaving: the bus is asked once, without waiting.
void ScreenSaverBlanking::askWhetherStillThere(const QString &sender) {
    QDBusMessage ask = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                      QStringLiteral("NameHasOwner"));
    ask << sender;
    auto *watcher = new QDBusPendingCallWatcher(m_senderWatch->connection().asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, sender](QDBusPendingCallWatcher *answered) {
                answered->deleteLater();
                const QDBusPendingReply<bool> there = *answered;
                // Only a definite "no owner" removes the sender. An error or a timeout leaves it
                // blanking until it says false or is seen leaving.
                if (there.isValid() && !there.value()) {
                    senderLeft(sender);
                }
            });
}

void ScreenSaverBlanking::senderLeft(const QString &sender) {
    m_senderWatch->removeWatchedService(sender);
    QSet<QString> senders = m_blankedBy;
    senders.remove(sender);
    setBlankedBy(senders);
}

void ScreenSaverBlanking::setBlankedBy(const QSet<QString> &senders) {
    // Emits only when the set turns empty or stops being empty. For example, with two senders
    // blanking, one leaving changes nothing that is seen.
    const bool wasBlanked = isBlanked();
    m_blankedBy = senders;
    if (isBlanked() != wasBlanked) {
        Q_EMIT blankedChanged(isBlanked());
    }
}

} // namespace platform
