#pragma once

#include "platform/DesktopNotice.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <memory>

class QDBusMessage;
class QDBusPendingCallWatcher;
class QThread;

// Shows the notice through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), as a critical
// notification that stays until it is withdrawn.
//
// Nothing here waits for the bus. Connecting waits for the bus's answer, so
// the connection is made on a thread of its own, once, and tried again at the
// next show() when it failed; every call is asynchronous and has a timeout.
// A notice whose showing is answered only after it was withdrawn is closed
// at once.
class FreedesktopNotice : public QObject, public DesktopNotice {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 3000;

    explicit FreedesktopNotice(int timeoutMs = defaultTimeoutMs);
    ~FreedesktopNotice() override;

    void show(const Content &content, std::function<void()> onAction) override;
    void withdraw() override;

private slots:
    void actionInvoked(uint id, const QString &actionKey, const QDBusMessage &message);
    void notificationClosed(uint id, uint reason, const QDBusMessage &message);

private:
    void connectToBus();
    void connectionAttemptDone();
    void askCapabilities();
    void notify(const QStringList &capabilities);
    void noticeShown(QDBusPendingCallWatcher *call, quint64 showing);
    void close(uint id);
    QDBusConnection bus() const;

    const int m_timeoutMs;
    const QString m_connectionName;
    std::unique_ptr<QThread> m_connecting;
    bool m_connected = false;
    // Moved on by every show() and withdraw(), so that a late answer to an
    // earlier showing is known as such.
    quint64 m_showing = 0;
    bool m_wanted = false;
    Content m_content;
    std::function<void()> m_onAction;
    uint m_id = 0;
    QString m_server; // the unique bus name of the service that showed it
};
