// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DBusMockObject.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

// A desktop session manager, or another service of the desktop, played by
// python3-dbusmock on the private session bus of
// tests/support/with-fake-logind: the given bus name, object and interface,
// with methods and objects added at run time. Every call to the first
// object is recorded.
//
// Constructing one first proves that this process's session bus is that
// private bus (PrivateBus); if not, the whole test program aborts, so that
// no test can log out the developer's own session.
class FakeSessionManager {
public:
    FakeSessionManager(const QString &service, const QString &path, const QString &interface);
    ~FakeSessionManager();

    FakeSessionManager(const FakeSessionManager &) = delete;
    FakeSessionManager &operator=(const FakeSessionManager &) = delete;

    // Adds a method that answers at once (code empty) or runs Python code.
    void addMethod(const QString &method, const QString &inSignature,
                   const QString &pythonCode = QString());
    // Adds a method that returns `ret` of the Python code, of outSignature.
    void addMethod(const QString &method, const QString &inSignature, const QString &outSignature,
                   const QString &pythonCode);
    // Adds another object, with methods (name, in, out, code) of interface.
    void addObject(const QString &path, const QString &interface,
                   const QList<QStringList> &methods);
    // Adds a method that answers with a D-Bus error.
    void addFailingMethod(const QString &method, const QString &inSignature,
                          const QString &errorName, const QString &errorMessage);

    // Sends a signal of its interface from its object, as the service would.
    void emitSignal(const QString &name, const QString &signature, const QVariantList &arguments);

    // The calls as "Method(arg,...)" texts.
    QStringList callTexts() const;

private:
    QString m_service;
    QString m_path;
    QString m_interface;
    QProcess m_process;
    QDBusConnection m_bus;
    DBusMockObject m_mock;
};
