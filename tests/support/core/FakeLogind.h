// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DBusMockObject.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Steers the fake logind that tests/support/with-fake-logind runs on a
// private system bus, and reads which calls reached it.
//
// Constructing one first proves that this process's system bus is that
// private bus (PrivateBus); if not, the whole test program aborts, so that no
// test can go on to reach the real logind. A process that talks to the
// system bus in a test must create a FakeLogind before anything else does.
class FakeLogind {
public:
    using Call = DBusMockObject::Call;

    static constexpr const char *managerInterface = "org.freedesktop.login1.Manager";

    FakeLogind();

    // Whether anything owns org.freedesktop.login1 (not with --no-logind).
    bool isRunning() const;

    // Back to a fresh fake: default methods, no failures, nothing denied by
    // the bus, no locks held (their file descriptors must be closed before),
    // no calls recorded.
    void reset();

    QList<Call> calls() const;
    // The calls as "Method(arg,...)" texts, for comparing in one line.
    QStringList callTexts() const;
    // The properties read (Get) of any of its objects since the last
    // clearCalls(), as "path interface.Name" (the mock's log; its calls()
    // has methods only).
    QStringList propertyReads() const;
    void clearCalls();

    // Waits until the fake holds no lock: it drops one a moment after its
    // descriptor was closed.
    void waitForNoInhibitors();
    // Takes a lock through logind's Inhibit; it lasts as long as the returned
    // descriptor stays open.
    QDBusUnixFileDescriptor inhibit(const QString &what, const QString &who, const QString &why,
                                    const QString &mode);

    // A session of `user` on seat0: active at the machine, or online from
    // elsewhere (Remote true) as an SSH login is; returns its object path.
    QString addSession(const QString &id, uint uid, const QString &user, bool remote);
    // Ends a session added before.
    void removeSession(const QString &id);
    // Sets a property of a session, as logind changes it ("State").
    void setSessionProperty(const QString &path, const QString &name, const QVariant &value);

    // Makes a method of the manager run the given Python code instead (the
    // mock's AddMethod), answering with outSignature; the call is still
    // recorded.
    void replaceMethod(const QString &method, const QString &inSignature, const QString &pythonCode,
                       const QString &outSignature = QString());
    // Makes a method of the manager answer with a D-Bus error.
    void failMethod(const QString &method, const QString &inSignature, const QString &errorName,
                    const QString &errorMessage);
    // With false, logind lacks PowerOffWithFlags and RebootWithFlags, as
    // before version 248.
    void setWithFlagsMethods(bool present);
    // Makes the bus itself refuse calls of a manager method (AccessDenied
    // from org.freedesktop.DBus), as a bus policy that predates the method
    // would.
    void denyAtBus(const QString &method);
    // Tells of a sleep (true) or a resume (false), as logind does around a
    // suspend.
    void emitPrepareForSleep(bool start);

private:
    QDBusMessage callBus(const QString &method, const QVariantList &arguments = {}) const;
    void allowAllAtBus();
    void loadTemplate(bool withFlags);

    QDBusConnection m_bus;
    DBusMockObject m_mock;
    QString m_policyDir;
    QString m_template;
    QString m_logPath;
    // Where the mock's log went on at the last clearCalls().
    qint64 m_logStart = 0;
};
