// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {

// The running Zelk's reservation as other programs of the session see it:
// the interface io.github.zelk.Zelk1 (described in io.github.zelk.Zelk1.xml)
// at objectPath on the session bus. Arm and Disarm only ask the program to
// arm or disarm; every change of the state goes out as
// org.freedesktop.DBus.Properties.PropertiesChanged. Nothing here can start
// an exit.
//
// A session bus may admit other users; Arm and Disarm are taken only from a
// program that runs as Zelk's own user, as the bus itself tells (asked
// without waiting), and refused with org.freedesktop.DBus.Error.AccessDenied
// otherwise, also when the bus does not say who asks.
class ReservationControl : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_PROPERTY(bool Armed READ armed)
    Q_PROPERTY(int Usage READ usage)
    Q_PROPERTY(double LowSeconds READ lowSeconds)
    Q_PROPERTY(double StartExitSec READ startExitSec)
    Q_PROPERTY(QStringList Holding READ holding)
    Q_PROPERTY(double HowToExit READ howToExit)
    Q_PROPERTY(bool Forced READ forced)
public:
    struct State {
        bool armed = false;
        int usage = -1; // none before the first reading
        double lowSeconds = 0;
        double startExitSec = 0;
        QStringList holding;
        double howToExit = 1;
        bool forced = true;
        bool operator==(const State &) const = default;
    };

    static const QString interfaceName;
    static const QString objectPath;

    explicit ReservationControl(QObject *parent = nullptr);
    ~ReservationControl() override;

    // Puts the interface on bus; false when the path is taken or the bus is
    // not connected.
    bool publish(const QDBusConnection &bus);

    const State &state() const { return m_state; }
    // Tells the bus of the properties that changed.
    void setState(const State &state);

    bool armed() const { return m_state.armed; }
    int usage() const { return m_state.usage; }
    double lowSeconds() const { return m_state.lowSeconds; }
    double startExitSec() const { return m_state.startExitSec; }
    QStringList holding() const { return m_state.holding; }
    double howToExit() const { return m_state.howToExit; }
    bool forced() const { return m_state.forced; }

public slots:
    void Arm();
    void Disarm();

signals:
    // Another program asks to arm (true) or disarm (false).
    void armRequested(bool armed);
    // A call to Arm or Disarm was refused; why says who sent it and why, for
    // the log.
    void callRefused(const QString &why);

private:
    // Passes the wish on once the bus has told that the caller is this
    // user, and answers the call then.
    void passOnFromOwnUser(bool armed);

    State m_state;
    QDBusConnection m_bus;
    bool m_published = false;
};

} // namespace platform
