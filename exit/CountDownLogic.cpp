// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/CountDownLogic.h"

#include "core/NumberText.h"
#include "exit/clsExitWindows.h"

#include <cmath>

using platform::ExitOutcome;
using platform::SessionExit;

namespace {

const QString builtInShutdownText = QStringLiteral("Windowsを終了");
const QString builtInRebootText = QStringLiteral("再起動");
const QString builtInPretendText = QStringLiteral("終了するふり");
const QString builtInSuspendText = QStringLiteral("スリープ");
const QString builtInHibernateText = QStringLiteral("休止状態に");

double roundHalfToEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5) {
        return below;
    }
    if (fraction > 0.5) {
        return below + 1;
    }
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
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
    if (msgFileLoaded) {
        m_toDoText[1] = toDoShutdownText;
        m_toDoText[2] = toDoRebootText;
    } else {
        m_toDoText[1] = builtInShutdownText;
        m_toDoText[2] = builtInRebootText;
        m_toDoText[3] = builtInPretendText;
    }
    m_toDoText[4] = toDoSuspendText.value_or(builtInSuspendText);
    m_toDoText[5] = toDoHibernateText.value_or(builtInHibernateText);
}

void CountDownLogic::start(double val, double how, bool force) {
    m_countSec = val;
    m_exitHow = how;
    m_exitForced = force;
}

bool CountDownLogic::tick() {
    m_countSec -= 1;
    return m_countSec <= 0;
}

CountDownLogic::EndResult CountDownLogic::end(SessionExit &platform, Answered answered) {
    m_exitWindows = std::make_unique<clsExitWindows>(platform);
    clsExitWindows &exitWindows = *m_exitWindows;
    exitWindows.setForce(m_exitForced);
    exitWindows.whenAnswered([&exitWindows, answered] { answered(resultOf(exitWindows)); });
    // The mode is compared unrounded: 1.4 shows the shutdown text but is no
    // shutdown.
    if (m_exitHow == 1) {
        exitWindows.ShutDown();
    } else if (m_exitHow == 2) {
        exitWindows.ReBoot();
    } else if (m_exitHow == 4) {
        exitWindows.Suspend();
    } else if (m_exitHow == 5) {
        exitWindows.Hibernate();
    } else if (m_exitHow == 3) {
        return {Outcome::PretendNotice, QString(), {}};
    } else {
        return {Outcome::InvalidModeNotice, QString(), {}};
    }
    return {Outcome::ExitRequested, QString(), {}};
}

CountDownLogic::EndResult CountDownLogic::resultOf(const clsExitWindows &exitWindows) {
    const ExitOutcome &answer = exitWindows.lastOutcome();
    switch (answer.kind) {
    case ExitOutcome::Kind::SessionEnding:
        return {Outcome::SessionEnding, QString(), answer};
    case ExitOutcome::Kind::Accepted:
        return {exitWindows.isSleepRequest() ? Outcome::SleepAccepted : Outcome::ExitAccepted,
                QString(), answer};
    case ExitOutcome::Kind::NoAnswer:
        return {Outcome::NoAnswer, answer.reason, answer};
    case ExitOutcome::Kind::Refused:
        break;
    }
    return {Outcome::ExitRefused, answer.reason, answer};
}

// The answers to come no longer reach this object's caller, which may be gone
// by then.
std::unique_ptr<clsExitWindows> CountDownLogic::takeRequest() {
    if (m_exitWindows) {
        m_exitWindows->whenAnswered({});
    }
    return std::move(m_exitWindows);
}

void CountDownLogic::abandonRequest() {
    m_exitWindows.reset();
}

QString CountDownLogic::countText() const {
    return NumberText::plainNumber(m_countSec);
}

QString CountDownLogic::actionText() const {
    const std::optional<int> index = toDoIndex(m_exitHow);
    return index ? m_toDoText.at(*index) : QString();
}

QString CountDownLogic::builtInActionText() const {
    CountDownLogic builtIn;
    builtIn.fillToDoText(false, QString(), QString());
    builtIn.m_exitHow = m_exitHow;
    return builtIn.actionText();
}

std::optional<int> CountDownLogic::toDoIndex(double how) {
    if (!std::isfinite(how)) {
        return std::nullopt;
    }
    const double rounded = roundHalfToEven(how);
    if (rounded < 0 || rounded >= toDoCount) {
        return std::nullopt;
    }
    return static_cast<int>(rounded);
}
