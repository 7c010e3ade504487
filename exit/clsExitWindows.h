// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/session/SessionExit.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class ExitJob;

// Asks the system to log off, shut down, restart or power off, or to put the
// machine to sleep (suspend, hibernate), each with or without force. The public requests always
// return 0 at once; the answer comes later (answered), and then lastResult is non-zero when the
// system accepted, and refusalReason says why not otherwise. A session
// manager's acceptance (sessionEnding) leaves the request pending: a refusal
// may still follow, when the session goes on. Each request is an ExitJob;
// destroying the object tells the platform that nobody waits for the request
// any more.
class clsExitWindows : public QObject {
    Q_OBJECT
public:
    // Exit flags. They never leave this class: decodeFlags turns them into a
    // request in the platform's words.
    static constexpr std::int32_t EWX_LOGOFF = 0;
    static constexpr std::int32_t EWX_SHUTDOWN = 1;
    static constexpr std::int32_t EWX_REBOOT = 2;
    static constexpr std::int32_t EWX_FORCE = 4;
    static constexpr std::int32_t EWX_POWEROFF = 8;
    // Sleep has no flag of the classic set; these two stay clear of it.
    static constexpr std::int32_t SLEEP_SUSPEND = 0x100;
    static constexpr std::int32_t SLEEP_HIBERNATE = 0x200;

    explicit clsExitWindows(platform::SessionExit &platform, QObject *parent = nullptr);
    ~clsExitWindows() override;

    bool force() const { return m_forceFlags != 0; }
    void setForce(bool value);

    std::int32_t ShutDown();
    std::int32_t LogOff();
    std::int32_t ReBoot();
    std::int32_t PowerOff();
    std::int32_t Suspend();
    std::int32_t Hibernate();

    std::int32_t forceFlags() const { return m_forceFlags; }
    std::int32_t lastResult() const { return m_lastResult; }
    QString refusalReason() const { return m_refusalReason; }
    // Whether the last answer was that nobody answered in time.
    bool noAnswer() const { return m_noAnswer; }
    bool pending() const { return m_pending; }
    // Whether the last request puts the machine to sleep rather than ending
    // the session.
    bool isSleepRequest() const { return m_sleepRequest; }
    // Whether a session manager accepted and is ending the session.
    bool sessionEnding() const {
        return m_outcome.kind == platform::ExitOutcome::Kind::SessionEnding;
    }
    // The last answer in full: who gave it, the error, the applications
    // that blocked the request.
    const platform::ExitOutcome &lastOutcome() const { return m_outcome; }

    // A flag word as a request: the action of its low bits, forced with
    // EWX_FORCE. A shutdown powers the machine off too: Linux has no "halted
    // but still powered" state worth asking for. Nothing for a word that
    // names no single action.
    static std::optional<platform::ExitRequest> decodeFlags(std::int32_t flags);

Q_SIGNALS:
    // Once for each answer to the latest request, on this object's thread.
    void answered();

private:
    std::int32_t DoExitWindows(std::int32_t flags);
    void answer(const platform::ExitOutcome &outcome);

    platform::SessionExit &m_platform;
    std::int32_t m_forceFlags = 0;
    std::int32_t m_lastResult = 0;
    QString m_refusalReason;
    platform::ExitOutcome m_outcome;
    bool m_noAnswer = false;
    bool m_pending = false;
    bool m_sleepRequest = false;
    // The latest request; an earlier one goes with its answers when a newer
    // one is made.
    std::unique_ptr<ExitJob> m_job;
};
