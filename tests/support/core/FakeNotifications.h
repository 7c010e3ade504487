// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DBusMockObject.h"

#include <QDBusConnection>
#include <QList>
#include <QProcess>
#include <QString>
#include <QVariantList>

// A fake desktop notification service (python-dbusmock's notification_daemon
// template) on the private session bus of tests/support/with-fake-logind.
//
// Constructing one first proves that this process's session bus is that
// private bus (PrivateBus); if not, the whole test program aborts before
// anything is sent, so that no test can reach the desktop the tests run on.
class FakeNotifications {
public:
    using Call = DBusMockObject::Call;

    FakeNotifications();
    ~FakeNotifications();

    // Starts the service and waits until it owns its name; stop() ends it.
    void start();
    void stop();

    QList<Call> calls() const;
    // The arguments of the first call of the method, waiting up to timeoutMs
    // while the event loop runs; empty when none came.
    QVariantList waitForCall(const QString &method, int timeoutMs = 5000) const;
    bool hasCall(const QString &method) const;
    void clearCalls();

    // What the service sends when the person picks an action of a notice.
    void invokeAction(uint id, const QString &actionKey);
    // What the service sends when a notice goes by itself (reason 1, expired)
    // or the person dismisses it (reason 2).
    void closeNotice(uint id, uint reason);
    // The arguments of every Notify so far, in their order.
    QList<QVariantList> notifyCalls() const;
    // Makes a method of the service run this Python code instead.
    void replaceMethod(const QString &method, const QString &inSignature,
                       const QString &outSignature, const QString &pythonCode);

private:
    bool isRunning() const;

    QDBusConnection m_bus;
    DBusMockObject m_mock;
    QProcess m_service;
};
