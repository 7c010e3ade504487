// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProcessorCondition.h"

#include "core/FormatText.h"
#include "core/Options.h"

#include <algorithm>

using platform::ProcessorLoad;
using platform::ProcessorLoadSource;

namespace {

// A desktop at rest with many processors does about this much in all, spread
// over them (64 processors at 0.3 % each are 0.19 processors' worth).
constexpr double restingDesktopWorth = 0.25;

// Key for this condition's words in ActivityTexts, and what name() returns.
const QString conditionName = QStringLiteral("processor");

} // namespace

ProcessorCondition::ProcessorCondition(std::unique_ptr<ProcessorLoadSource> source)
    : m_source(std::move(source)) {
}

QString ProcessorCondition::name() const {
    return conditionName;
}

ActivityCondition::Reading ProcessorCondition::read(const Options &options,
                                                    const QDeadlineTimer &) {
    const std::optional<ProcessorLoad> load = m_source->readSincePrevious();
    // Unreadable statistics give Unknown and no usage figure for this tick.
    if (!load) {
        return {State::Unknown, options.activityTexts.of(conditionName).unknown,
                QStringLiteral("processor usage cannot be read"), std::nullopt};
    }
    return readingFor(*load, options.StartExitRate, options.activityTexts);
}

double ProcessorCondition::wholeMachineLimit(double startExitRate) {
    // Example: a rate of 15 gives max(0.15, 0.25) = 0.25 processors' worth; a rate of 40 gives
    // 0.40.
    return std::max(startExitRate / 100.0, restingDesktopWorth);
}

ActivityCondition::Reading ProcessorCondition::readingFor(const ProcessorLoad &load,
                                                          double startExitRate,
                                                          const ActivityTexts &texts) {
    // Quiet unless a test below fails; every outcome carries the busiest percent as its figure.
    Reading reading{State::Quiet, QString(), QString(), load.busiestPercent};
    // The busiest processor is tested first, and it alone describes a tick that fails both tests.
    // Example at rate 15: busiest 12 % with 0.30 processors' worth passes this test but holds by
    // the next, as 0.30 > 0.25.
    if (load.busiestPercent > startExitRate) {
        reading.state = State::Active;
        reading.detail = QStringLiteral("CPU %1 %").arg(load.busiestPercent);
        reading.logDetail = QStringLiteral("a processor %1 % busy").arg(load.busiestPercent);
    } else if (load.processorsWorth > wholeMachineLimit(startExitRate)) {
        reading.state = State::Active;
        // People get the message file's pattern with one decimal; the log gets two.
        reading.detail = FormatText::fill(texts.of(conditionName).holds,
                                          {QString::number(load.processorsWorth, 'f', 1)});
        reading.logDetail = QStringLiteral("processors %1 processors' worth busy")
                                .arg(load.processorsWorth, 0, 'f', 2);
    }
    return reading;
}
