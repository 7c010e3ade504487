// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session/LogindSleepWatcher.h"

#include "platform/dbus/BusConnector.h"
#include "platform/log/PlatformLog.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace platform {

namespace {

const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

LogindSleepWatcher::LogindSleepWatcher(QObject *parent) : ResumeSignal(parent) {
}

// No sender is named: a name would make QtDBus ask the bus for its owner and
// wait for the answer. A resume told by someone else can only stop an exit,
// never start one.
void LogindSleepWatcher::start(int timeoutMs) {
    BusConnector::connect(
        BusConnector::Bus::System, timeoutMs, this, [this](const BusConnector::Result &result) {
            // Without a system bus there is nobody to listen to; one that
            // does not work is worth a line.
            if (result.kind == BusConnector::Result::Kind::Absent) {
                return;
            }
            if (result.kind != BusConnector::Result::Kind::Connected) {
                qCInfo(platformLog, "zelk: not listening for resumes from systemd-logind: %s",
                       qUtf8Printable(result.detail));
                return;
            }
            QDBusConnection bus = *result.connection;
            if (bus.connect(QString(), logindPath, managerInterface,
                            QStringLiteral("PrepareForSleep"), this,
                            SLOT(prepareForSleep(bool, QDBusMessage)))) {
                emit subscribed();
            }
        });
}

void LogindSleepWatcher::prepareForSleep(bool start, const QDBusMessage &) {
    if (!start) {
        emit resumed(QStringLiteral("systemd-logind (PrepareForSleep)"));
    }
}

} // namespace platform
