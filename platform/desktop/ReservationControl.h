// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// The running Zelk's reservation as other programs of the session see it:
// the interface io.github.zelk.Zelk1 (described in io.github.zelk.Zelk1.xml)
// at objectPath on the session bus. Arm and Disarm only ask the program to
// arm or disarm, and its answer goes back to the caller; every change of the
// state goes out as org.freedesktop.DBus.Properties.PropertiesChanged.
// Nothing here can start an exit.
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
    Q_PROPERTY(double CountdownSecondsLeft READ countdownSecondsLeft)
    Q_PROPERTY(double CountdownHowToExit READ countdownHowToExit)
    Q_PROPERTY(bool CountdownForced READ countdownForced)
    Q_PROPERTY(QString CountdownOpenedBy READ countdownOpenedBy)
    Q_PROPERTY(QString Paused READ paused)
public:
    struct State {
        bool armed = false;
        int usage = -1; // none before the first reading
        double lowSeconds = 0;
        double startExitSec = 0;
        QStringList holding;
        double howToExit = 1;
        bool forced = true;
        // The countdown that shows; -1 seconds and no opener when none.
        double countdownSecondsLeft = -1;
        double countdownHowToExit = 0;
        bool countdownForced = false;
        QString countdownOpenedBy; // "monitor", "run-now"
        QString paused;            // "setup", "version"
        bool operator==(const State &) const = default;
    };

    static const QString interfaceName;
    static const QString objectPath;
    static const QString countdownRunningError;
    static const QString requestSentError;

    // What the program made of an Arm or Disarm.
    enum class Answer {
        Done,
        CountdownRunning, // Arm refused: a countdown shows
        RequestSent,      // disarmed, but the countdown's request had gone out
    };
    // Carries out Arm (true) or Disarm (false) and says how it went.
    using Request = std::function<Answer(bool arm)>;

    explicit ReservationControl(Request request = {}, QObject *parent = nullptr);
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
    double countdownSecondsLeft() const { return m_state.countdownSecondsLeft; }
    double countdownHowToExit() const { return m_state.countdownHowToExit; }
    bool countdownForced() const { return m_state.countdownForced; }
    QString countdownOpenedBy() const { return m_state.countdownOpenedBy; }
    QString paused() const { return m_state.paused; }

public Q_SLOTS:
    void Arm();
    void Disarm();

Q_SIGNALS:
    // A call to Arm or Disarm was refused; why says who sent it and why, for
    // the log.
    void callRefused(const QString &why);

private:
    // Carries the wish out once the bus has told that the caller is this
    // user, and answers the call then.
    void passOnFromOwnUser(bool arm);
    // The reply to call for what the program made of it.
    static QDBusMessage replyFor(const QDBusMessage &call, Answer answer);

    Request m_request;
    State m_state;
    QDBusConnection m_bus;
    bool m_published = false;
};

} // namespace platform
