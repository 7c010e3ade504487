// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {

// A signal that tells of a change in a service. With properties, it is
// org.freedesktop.DBus.Properties.PropertiesChanged of those properties of
// interface; without, the signal `name` of interface.
struct ChangeSignal {
    QString path;
    QString interface;
    QString name;
    QStringList properties;
};

// Takes the signals of one service on one connection for ChangeSignals, on
// the thread that made it: QtDBus posts each signal to that thread, where
// take() delivers them, with or without an event loop there. A change told
// by any sender counts: a stranger's signal costs one question more, never
// an answer.
class ChangeReceiver : public QObject {
    Q_OBJECT
public:
    // What came since the last take().
    struct News {
        bool changed = false;
        // The service's bus name changed hands ("old -> new", either may be
        // empty), the last time if more than once.
        QString ownerChange;
    };

    explicit ChangeReceiver(const QString &service);

    // Subscribes to the signals and to the changes of the service's owner;
    // whether the bus took every subscription.
    bool subscribe(QDBusConnection bus, const QList<ChangeSignal> &changeSignals);
    News take();

private Q_SLOTS:
    void changed();
    void propertiesChanged(const QString &interface, const QVariantMap &changedProperties,
                           const QStringList &invalidated);
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner,
                          const QDBusMessage &message);

private:
    QString m_service;
    QList<ChangeSignal> m_signals;
    News m_news;
};

} // namespace platform
