// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityCondition.h"
#include "core/ActivityTexts.h"
#include "platform/kernel/ProcessorLoadSource.h"

#include <memory>

// The processors at work. A tick is quiet only when the busiest processor
// was busy at most Options::StartExitRate percent of the time and the whole
// machine did little work besides: at most as much as one processor at the
// threshold would do, and never less than a quarter of one processor, the
// background of a desktop at rest. The first part sees one program that
// keeps one of many processors busy; the second sees work spread thin
// (sixteen processors each a little busy, or one thread hopping from
// processor to processor), where the busiest processor alone says little.
//
// Its reading carries the usage figure the main window shows: the busiest
// processor's percent, or none when the statistics could not be read, which
// holds as well.
class ProcessorCondition : public ActivityCondition {
public:
    explicit ProcessorCondition(std::unique_ptr<platform::ProcessorLoadSource> source);

    QString name() const override;
    bool givesFigure() const override { return true; }
    Reading read(const Options &options, const QDeadlineTimer &deadline) override;

    // The rule, on a load that was read.
    static Reading readingFor(const platform::ProcessorLoad &load, double startExitRate,
                              const ActivityTexts &texts = ActivityTexts());
    // The most work in processors' worth that still counts as quiet.
    static double wholeMachineLimit(double startExitRate);

private:
    std::unique_ptr<platform::ProcessorLoadSource> m_source;
};
