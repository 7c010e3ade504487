// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityCondition.h"
#include "platform/session/SessionSource.h"

#include <memory>

// Somebody logged in from elsewhere (SSH, a remote desktop), whose work the
// machine would cut off. The setting RemoteLogins turns it off.
class RemoteLoginCondition : public ActivityCondition {
public:
    explicit RemoteLoginCondition(std::unique_ptr<platform::SessionSource> source);

    QString name() const override;
    void prepare(const Options &options, const QDeadlineTimer &deadline) override;
    Reading read(const Options &options, const QDeadlineTimer &deadline) override;

private:
    std::unique_ptr<platform::SessionSource> m_source;
};
