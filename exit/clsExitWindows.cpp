// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/clsExitWindows.h"

#include "exit/ExitJob.h"

using platform::ExitAction;
using platform::ExitOutcome;
using platform::ExitRequest;
using platform::SessionExit;

clsExitWindows::clsExitWindows(SessionExit &platform, QObject *parent)
    : QObject(parent), m_platform(platform) {
}

clsExitWindows::~clsExitWindows() = default;

void clsExitWindows::setForce(bool value) {
    // Stored as the flag bit itself, so DoExitWindows can OR it into every request word.
    m_forceFlags = value ? EWX_FORCE : 0;
}

std::int32_t clsExitWindows::ShutDown() {
    return DoExitWindows(EWX_SHUTDOWN);
}

std::int32_t clsExitWindows::LogOff() {
    return DoExitWindows(EWX_LOGOFF);
}

std::int32_t clsExitWindows::ReBoot() {
    return DoExitWindows(EWX_REBOOT);
}

std::int32_t clsExitWindows::PowerOff() {
    return DoExitWindows(EWX_POWEROFF);
}

std::int32_t clsExitWindows::Suspend() {
    return DoExitWindows(SLEEP_SUSPEND);
}

std::int32_t clsExitWindows::Hibernate() {
    return DoExitWindows(SLEEP_HIBERNATE);
}

std::optional<ExitRequest> clsExitWindows::decodeFlags(std::int32_t flags) {
    // EWX_FORCE is masked off so the action is read alone: 4|2 = 6 gives a forced Reboot, 4 alone
    // a forced LogOff since EWX_LOGOFF is 0, and 1|2 = 3 matches no case and gives nullopt.
    const bool forced = (flags & EWX_FORCE) != 0;
    switch (flags & ~EWX_FORCE) {
    case EWX_LOGOFF:
        return ExitRequest{ExitAction::LogOff, forced};
    case EWX_SHUTDOWN:
    case EWX_POWEROFF:
        return ExitRequest{ExitAction::PowerOff, forced};
    case EWX_REBOOT:
        return ExitRequest{ExitAction::Reboot, forced};
    case SLEEP_SUSPEND:
        return ExitRequest{ExitAction::Suspend, forced};
    case SLEEP_HIBERNATE:
        return ExitRequest{ExitAction::Hibernate, forced};
    default:
        return std::nullopt;
    }
}

// A newer request makes the answers to earlier ones stale.
std::int32_t clsExitWindows::DoExitWindows(std::int32_t flags) {
    // Dropping the earlier job first, together with its connections, keeps its late answers from
    // overwriting the state of this request.
    m_job.reset();
    m_lastResult = 0;
    m_refusalReason.clear();
    m_outcome = ExitOutcome();
    m_noAnswer = false;
    // Set before an answer that may come within this call, so answer() can clear it.
    m_pending = true;
    const std::optional<ExitRequest> request = decodeFlags(flags | m_forceFlags);
    m_sleepRequest = request && (request->action == ExitAction::Suspend ||
                                 request->action == ExitAction::Hibernate);
    // An unrecognised word is answered at once, inside this call, with a reason naming the flags
    // as passed, without the force bit.
    if (!request) {
        ExitOutcome unsupported;
        unsupported.reason = QStringLiteral("Unsupported exit flags %1").arg(flags);
        answer(unsupported);
        return 0;
    }
    m_job = std::make_unique<ExitJob>(m_platform, *request);
    // Both signals go to answer: a session manager's acceptance arrives as sessionEndAccepted, and
    // finished may still bring a refusal afterwards.
    connect(m_job.get(), &ExitJob::sessionEndAccepted, this, &clsExitWindows::answer);
    connect(m_job.get(), &ExitJob::finished, this, &clsExitWindows::answer);
    m_job->start();
    // Callers learn the outcome from lastResult and refusalReason.
    return 0;
}

void clsExitWindows::answer(const ExitOutcome &outcome) {
    const bool sessionEnding = outcome.kind == ExitOutcome::Kind::SessionEnding;
    // Only SessionEnding keeps the request pending; every other kind ends it.
    m_pending = sessionEnding;
    m_outcome = outcome;
    // lastResult is 1 for Accepted or SessionEnding and 0 otherwise; a refusal reason is kept only
    // when it is 0.
    m_lastResult = outcome.kind == ExitOutcome::Kind::Accepted || sessionEnding ? 1 : 0;
    m_refusalReason = m_lastResult != 0 ? QString() : outcome.reason;
    m_noAnswer = outcome.kind == ExitOutcome::Kind::NoAnswer;
    Q_EMIT answered();
}
