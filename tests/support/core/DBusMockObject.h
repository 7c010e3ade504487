// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One object of a python3-dbusmock service on a private bus, steered through
// the mock's own interface (org.freedesktop.DBus.Mock): methods added at run
// time, and the calls the object received.
//
// A steering call that fails means the fixture itself is broken, not the
// code under test: it prints what failed and aborts the test program.
class DBusMockObject {
public:
    struct Call {
        QString method;
        QVariantList arguments;
    };

    // fixture names the fake in the message of a broken fixture.
    DBusMockObject(const QDBusConnection &bus, const QString &service, const QString &path,
                   const QString &fixture);

    // A method of the mock interface; a failure aborts.
    QDBusMessage callMock(const QString &method, const QVariantList &arguments = {}) const;

    // Makes the object answer a method of the interface by running the
    // Python code (answering at once when the code is empty).
    void addMethod(const QString &interface, const QString &method, const QString &inSignature,
                   const QString &outSignature, const QString &pythonCode) const;
    // Makes it answer a method with a D-Bus error.
    void addFailingMethod(const QString &interface, const QString &method,
                          const QString &inSignature, const QString &errorName,
                          const QString &errorMessage) const;

    QList<Call> calls() const;
    // The calls as "Method(arg,...)" texts, for comparing in one line.
    QStringList callTexts() const;
    bool hasCall(const QString &method) const;
    void clearCalls() const;

    [[noreturn]] void fixtureBroken(const QString &what, const QString &detail) const;

private:
    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
    QString m_fixture;
};
