// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/DesktopNotice.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace platform {

// Shows the notice through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), as a critical
// notification that stays until it is withdrawn. A new text replaces the
// notification's own (Notify with its id as replaces_id), so the service
// updates it where it stands. Should the service close it by itself (it
// expired), the next text shows it again; once the person has dismissed it, it
// stays away.
//
// Nothing here waits for the bus. The connection is made through
// BusConnector, whose worker first checks that the bus answers at all, so a
// bus that never answers holds up neither this thread nor QtDBus's own; it is
// tried again at the next show() when it failed. Every call is asynchronous
// and has a timeout. A notice whose showing is answered only after it was
// withdrawn is closed at once.
class FreedesktopNotice : public QObject, public DesktopNotice {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 3000;

    explicit FreedesktopNotice(int timeoutMs = defaultTimeoutMs);
    ~FreedesktopNotice() override;

    void show(const Content &content, std::function<void()> onAction) override;
    void update(const QString &text) override;
    void withdraw() override;

private Q_SLOTS:
    void actionInvoked(uint id, const QString &actionKey, const QDBusMessage &message);
    void notificationClosed(uint id, uint reason, const QDBusMessage &message);

private:
    void connectToBus();
    void subscribe(QDBusConnection connection);
    void unsubscribe();
    void askCapabilities();
    void notify();
    void noticeShown(QDBusPendingCallWatcher *call, quint64 showing);
    void close(uint id);
    QDBusConnection bus() const;

    const int m_timeoutMs;
    bool m_connecting = false;
    bool m_connected = false;
    // Moved on by every show() and withdraw(), so that a late answer to an
    // earlier showing is known as such.
    quint64 m_showing = 0;
    bool m_wanted = false;
    // The person closed the notice: it is not shown again for new texts.
    bool m_dismissed = false;
    // A Notify is on its way; a newer text waits for its answer.
    bool m_notifying = false;
    bool m_readsMarkup = false;
    Content m_content;
    QString m_shownText;
    std::function<void()> m_onAction;
    uint m_id = 0;
    QString m_server; // the unique bus name of the service that showed it
};

} // namespace platform
