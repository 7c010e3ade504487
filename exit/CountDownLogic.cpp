// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/CountDownLogic.h"

#include "core/NumberText.h"
#include "exit/ExitJob.h"
#include "exit/ExitModeTexts.h"

using platform::ExitOutcome;
using platform::ExitRequest;
using platform::SessionExit;

namespace {

// This is the action field of the built-in words, the one the countdown shows.
QString builtInAction(ExitMode mode) {
    return ExitModeTexts::builtIn(mode).action;
}

} // namespace

CountDownLogic::CountDownLogic() = default;
CountDownLogic::~CountDownLogic() = default;
CountDownLogic::CountDownLogic(CountDownLogic &&) noexcept = default;
CountDownLogic &CountDownLogic::operator=(CountDownLogic &&) noexcept = default;

void CountDownLogic::fillToDoText(bool msgFileLoaded, const QString &toDoShutdownText,
                                  const QString &toDoRebootText,
                                  const std::optional<QString> &toDoSuspendText,
                                  const std::optional<QString> &toDoHibernateText) {
    // Slot 0 is never filled here. With the add-in loaded, slot 3 is not written, so it keeps
    // whatever setPretendText or an earlier fill left there.
    if (msgFileLoaded) {
        m_toDoText[1] = toDoShutdownText;
        m_toDoText[2] = toDoRebootText;
    } else {
        m_toDoText[1] = builtInAction(ExitMode::ShutDown);
        m_toDoText[2] = builtInAction(ExitMode::Restart);
        m_toDoText[3] = builtInAction(ExitMode::Pretend);
    }
    // Suspend and hibernate take the given text whether or not the add-in is loaded, and the
    // built-in text when none is given.
    m_toDoText[4] = toDoSuspendText.value_or(builtInAction(ExitMode::Suspend));
    m_toDoText[5] = toDoHibernateText.value_or(builtInAction(ExitMode::Hibernate));
}

void CountDownLogic::start(double val, const ExitWay &way) {
    m_countSec = val;
    m_way = way;
}

bool CountDownLogic::tick() {
    // Example: start(2.5) leaves 1.5, then 0.5, then -0.5. The third tick returns true.
    m_countSec -= 1;
    return m_countSec <= 0;
}

CountDownLogic::EndResult CountDownLogic::end(SessionExit &platform, Answered answered) {
    // With no platform request, the platform is never contacted and only a notice outcome comes
    // back.
    const std::optional<ExitRequest> request = m_way.request();
    if (!request) {
        return {
            m_way.isPretend() ? Outcome::PretendNotice : Outcome::InvalidModeNotice, QString(), {}};
    }
    // Assigning a new job destroys any earlier one held here, and that tells the platform nobody
    // waits for the earlier request.
    m_request = std::make_unique<ExitJob>(platform, *request);
    ExitJob *job = m_request.get();
    const auto tell = [job, answered] { answered(resultOf(*job)); };
    // Both connections use the job as their context, so they end with it. Their handles are kept
    // so that takeRequest can cut them. A SessionEnding answer can be told first and a final
    // answer after it.
    m_sessionEndTold = QObject::connect(job, &ExitJob::sessionEndAccepted, job, tell);
    m_finishedTold = QObject::connect(job, &ExitJob::finished, job, tell);
    // Connecting before starting means no answer can arrive unheard.
    job->start();
    return {Outcome::ExitRequested, QString(), {}};
}

CountDownLogic::EndResult CountDownLogic::resultOf(const ExitJob &request) {
    const ExitOutcome &answer = request.lastOutcome();
    // Refused leaves the switch and falls through to the return after it, as does any value not
    // listed.
    switch (answer.kind) {
    case ExitOutcome::Kind::SessionEnding:
        return {Outcome::SessionEnding, QString(), answer};
    case ExitOutcome::Kind::Accepted:
        return {request.isSleep() ? Outcome::SleepAccepted : Outcome::ExitAccepted, QString(),
                answer};
    case ExitOutcome::Kind::NoAnswer:
        return {Outcome::NoAnswer, answer.reason, answer};
    case ExitOutcome::Kind::Refused:
        break;
    }
    return {Outcome::ExitRefused, answer.reason, answer};
}

// The answers to come no longer reach this object's caller, which may be gone
// by then.
std::unique_ptr<ExitJob> CountDownLogic::takeRequest() {
    // The connections are cut before the job moves out, so answers no longer reach this object's
    // caller.
    QObject::disconnect(m_sessionEndTold);
    QObject::disconnect(m_finishedTold);
    return std::move(m_request);
}

void CountDownLogic::abandonRequest() {
    m_request.reset();
}

QString CountDownLogic::countText() const {
    return NumberText::plainNumber(m_countSec);
}

QString CountDownLogic::actionText() const {
    const std::optional<int> index = m_way.shownIndex();
    // at() checks the range. Slot 0, for mode 0, is never filled by fillToDoText and so stays
    // empty.
    return index ? m_toDoText.at(*index) : QString();
}

QString CountDownLogic::builtInActionText() const {
    const std::optional<ExitMode> shown = m_way.shownMode();
    return shown ? builtInAction(*shown) : QString();
}

// A way is built from the raw number only to reuse its rounding and range rules.
std::optional<int> CountDownLogic::toDoIndex(double how) {
    return ExitWay::fromHowToExit(how).shownIndex();
}
