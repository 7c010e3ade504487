// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/session/SleepAvailability.h"

namespace platform {

// Asks systemd-logind CanSuspend and CanHibernate on the system bus, without
// waiting. A refresh while the questions of the last one are out sends none.
class LogindSleepAvailability : public SleepAvailability {
    Q_OBJECT
public:
    explicit LogindSleepAvailability(int timeoutMs = 5000, QObject *parent = nullptr);

    void refresh() override;

private:
    int m_timeoutMs;
    bool m_asking = false;
};

} // namespace platform
