// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session/LogindSleepWatcher.h"

#include "platform/dbus/BusConnector.h"
#include "platform/log/PlatformLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace platform {

namespace {

const QString logindName = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");

} // namespace

LogindSleepWatcher::LogindSleepWatcher(QObject *parent) : ResumeSignal(parent) {
}

void LogindSleepWatcher::start(int timeoutMs) {
    BusConnector::connect(BusConnector::Bus::System, timeoutMs, this,
                          [this, timeoutMs](const BusConnector::Result &result) {
                              // Without a system bus there is nobody to listen to; one that
                              // does not work is worth a line.
                              if (result.kind == BusConnector::Result::Kind::Absent) {
                                  return;
                              }
                              if (result.kind != BusConnector::Result::Kind::Connected) {
                                  qCInfo(platformLog,
                                         "zelk: not listening for resumes from systemd-logind: %s",
                                         qUtf8Printable(result.detail));
                                  return;
                              }
                              subscribe(*result.connection, timeoutMs);
                          });
}

// No sender is named in the subscriptions: a name would make QtDBus ask the
// bus for its owner and wait for the answer. Every program on the system bus
// may send a signal that looks like logind's, so the watcher keeps the owner
// of logind's name itself, asked without waiting and followed as it changes
// (only the bus itself can tell that), and takes PrepareForSleep from that
// owner alone.
void LogindSleepWatcher::subscribe(QDBusConnection bus, int timeoutMs) {
    const bool followed = bus.connect(
        QString(), busPath, busService, QStringLiteral("NameOwnerChanged"), QStringList{logindName},
        QString(), this, SLOT(nameOwnerChanged(QString, QString, QString, QDBusMessage)));
    if (!followed ||
        !bus.connect(QString(), logindPath, managerInterface, QStringLiteral("PrepareForSleep"),
                     this, SLOT(prepareForSleep(bool, QDBusMessage)))) {
        return;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                      QStringLiteral("GetNameOwner"));
    ask << logindName;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *answered) {
                answered->deleteLater();
                const QDBusPendingReply<QString> owner = *answered;
                if (!m_ownerKnown) {
                    m_logindOwner = owner.isValid() ? owner.value() : QString();
                    m_ownerKnown = true;
                }
                Q_EMIT subscribed();
            });
}

void LogindSleepWatcher::nameOwnerChanged(const QString &name, const QString &,
                                          const QString &newOwner, const QDBusMessage &message) {
    if (message.service() != busService || name != logindName) {
        return;
    }
    m_logindOwner = newOwner;
    m_ownerKnown = true;
}

void LogindSleepWatcher::prepareForSleep(bool start, const QDBusMessage &message) {
    if (start) {
        return;
    }
    if (message.service().isEmpty() || message.service() != m_logindOwner) {
        if (!m_strangerLogged) {
            m_strangerLogged = true;
            qCInfo(platformLog,
                   "zelk: a resume told by %s, which is not systemd-logind, is not taken as one",
                   qUtf8Printable(message.service()));
        }
        return;
    }
    Q_EMIT resumed(QStringLiteral("systemd-logind (PrepareForSleep)"));
}

} // namespace platform
