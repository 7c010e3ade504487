// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace platform {

// Keeps Zelk to one running copy per desktop session: a second armed monitor
// would be a surprise, so a second start hands over to the running copy and
// ends.
//
// The running copy owns a well-known name on the session bus (the
// application id, as GApplication does) and answers org.freedesktop.Application
// Activate there. The bus gives the name to exactly one process, even when two
// start at the same moment, and takes it back when that process ends, however
// it ends; so no lock file can be left behind by a crash. The name is the
// session bus's own: a copy of the same user that this bus cannot reach
// (without a session bus, or in another session) is found by the program's
// InstanceLock, which every copy that runs takes.
//
// Every step is bounded: the connection is made through BusConnector, whose
// worker first checks that the bus answers at all, and every call is
// asynchronous with a timeout. A bus that takes the connection and never
// answers costs a few seconds at start-up, and Zelk then runs as if alone.
class SessionInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    enum class Claim {
        // This process owns the name: it is the session's Zelk.
        First,
        // No session bus, or it did not give an answer in time: run anyway,
        // since a bus that does not work cannot tell of another copy either.
        Unknown,
        // Another copy runs and has been asked to come to the front.
        HandedOver,
        // Another copy holds the name but did not answer the request.
        OtherDidNotAnswer,
    };

    static constexpr int defaultTimeoutMs = 3000;

    // applicationId: the reverse-DNS id, which is also the desktop file's
    // name. bus: the session bus, or another connection in tests.
    SessionInstance(const QString &applicationId, const QDBusConnection &bus,
                    int timeoutMs = defaultTimeoutMs, QObject *parent = nullptr);
    ~SessionInstance() override;

    // The session bus for claim(), or a connection that is not connected when
    // there is no session bus or it gave no answer within timeoutMs. Waits in
    // a local event loop, so it belongs before the first window shows.
    static QDBusConnection connectSessionBus(int timeoutMs = defaultTimeoutMs);

    // Asks the bus for the name and, when another process holds it, asks that
    // one to activate, handing it platformData (see LaunchTokens). Waits in a
    // local event loop for at most the timeout per call, so it belongs before
    // the first window shows.
    Claim claim(const QVariantMap &platformData = {});

    // The object path GApplication uses for an id: dots become slashes.
    static QString objectPathFor(const QString &applicationId);

public Q_SLOTS:
    // org.freedesktop.Application. Of platformData, the launcher's
    // activation token is passed on; anything else is ignored.
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData);

Q_SIGNALS:
    // A second start asked this copy to bring its window to the front, with
    // the token its launcher gave it (empty when there was none).
    void activationRequested(const QString &activationToken);

private:
    QDBusMessage waitForReply(const QDBusMessage &call);
    bool requestName();
    Claim activateOwner(const QVariantMap &platformData);

    QString m_id;
    QString m_path;
    QDBusConnection m_bus;
    int m_timeoutMs;
    bool m_registered = false;
};

} // namespace platform
