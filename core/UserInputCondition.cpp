// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UserInputCondition.h"

#include "core/Options.h"

#include <algorithm>
#include <utility>

using platform::InputIdleReport;
using platform::InputIdleSource;

namespace {

// A day is more than any interval a timer keeps; beyond, the conversion
// would overflow.
std::chrono::nanoseconds oneInterval(double intervalSec) {
    // A negative interval becomes 0, and anything above a day is capped at 86400 s before
    // conversion.
    const double seconds = std::clamp(intervalSec, 0.0, 86400.0);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(seconds));
}

} // namespace

UserInputCondition::UserInputCondition(std::unique_ptr<InputIdleSource> source, Now now)
    : m_source(std::move(source)), m_now(std::move(now)) {
}

QString UserInputCondition::name() const {
    return QStringLiteral("user input");
}

void UserInputCondition::prepare(const Options &options, const QDeadlineTimer &deadline) {
    // Only an enabled condition asks. The question time is stamped just before asking, so the
    // window this reading covers starts no later than the measurement.
    if (options.activity.isOn(name())) {
        m_question = m_now();
        m_source->ask(deadline);
    }
}

bool UserInputCondition::inputSince(std::chrono::milliseconds idle,
                                    std::chrono::nanoseconds sincePrevious) {
    return idle < sincePrevious;
}

ActivityCondition::Reading UserInputCondition::read(const Options &options,
                                                    const QDeadlineTimer &deadline) {
    // Turning the condition off clears both times, so the first reading after it comes back on
    // looks back one interval.
    if (!options.activity.isOn(name())) {
        m_question.reset();
        m_previousQuestion.reset();
        return {State::Off, {}, {}, std::nullopt};
    }
    const InputIdleReport report = m_source->answer(deadline);
    // The idle time was measured between the question and this answer: input
    // since the previous question shows in it if it is shorter than the time
    // from that question to now.
    const Clock::time_point answered = m_now();
    // Example: the previous question went out at 0 s and the answer came at 2.3 s. An idle time of
    // 1.5 s is shorter, so input came in between. An idle time of 3 s would be quiet.
    const std::chrono::nanoseconds sincePrevious =
        m_previousQuestion ? answered - *m_previousQuestion : oneInterval(options.IntervalSec);
    // This tick's question becomes the previous one, and m_question is cleared for the next
    // prepare. When prepare did not ask, the answer time stands in for the question.
    m_previousQuestion = std::exchange(m_question, std::nullopt).value_or(answered);
    // Only a Known report reaches the idle comparison. Absent makes the condition unavailable
    // rather than unknown.
    switch (report.state) {
    case InputIdleReport::State::Known:
        break;
    case InputIdleReport::State::Absent:
        return {State::Unavailable,
                {},
                QStringLiteral("keyboard and mouse input (%1)").arg(report.problem),
                std::nullopt};
    case InputIdleReport::State::Failed:
        return {
            State::Unknown, options.activityTexts.of(name()).unknown,
            QStringLiteral("the time since the last input cannot be read: %1").arg(report.problem),
            std::nullopt};
    }
    // The idle time rides along in both the Active and the Quiet reading, as the time since the
    // last input.
    if (inputSince(report.idle, sincePrevious)) {
        return {State::Active, options.activityTexts.of(name()).holds,
                QStringLiteral("keyboard or mouse input"), std::nullopt, report.idle};
    }
    return {State::Quiet, {}, {}, std::nullopt, report.idle};
}
