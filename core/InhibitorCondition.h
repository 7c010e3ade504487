// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityCondition.h"
#include "platform/session/LockSource.h"

#include <memory>

// An application that asks the machine to stay on: a film or a presentation
// that keeps the screen awake, a copy in a file manager, a backup or an
// upgrade that must not be cut off. Any place that says so holds the count;
// one that is there but does not answer holds as well; only when no such
// place exists is the condition unavailable. The setting Inhibitors turns it
// off.
class InhibitorCondition : public ActivityCondition {
public:
    explicit InhibitorCondition(std::unique_ptr<platform::LockSource> source);

    QString name() const override;
    void prepare(const Options &options, const QDeadlineTimer &deadline) override;
    Reading read(const Options &options, const QDeadlineTimer &deadline) override;

private:
    std::unique_ptr<platform::LockSource> m_source;
};
