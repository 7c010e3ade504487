// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ActivityConditions.h"

#include "core/DiskCondition.h"
#include "core/InhibitorCondition.h"
#include "core/NetworkCondition.h"
#include "core/ProcessorCondition.h"
#include "core/RemoteLoginCondition.h"
#include "core/UserInputCondition.h"
#include "platform/desktop/InputIdleForSession.h"
#include "platform/kernel/ProcDiskStats.h"
#include "platform/kernel/ProcNetDev.h"
#include "platform/kernel/ProcStatLoad.h"
#include "platform/session/BusApplicationLocks.h"
#include "platform/session/LogindSessions.h"

using platform::BusApplicationLocks;
using platform::inputIdleForThisSession;
using platform::LogindSessions;
using platform::ProcDiskStats;
using platform::ProcNetDev;
using platform::ProcStatLoad;

// The processor comes first: its reading carries the figure the window shows.
ActivitySampler::Conditions activityConditions() {
    ActivitySampler::Conditions conditions;
    conditions.push_back(std::make_unique<ProcessorCondition>(std::make_unique<ProcStatLoad>()));
    conditions.push_back(std::make_unique<NetworkCondition>(std::make_unique<ProcNetDev>()));
    conditions.push_back(std::make_unique<DiskCondition>(std::make_unique<ProcDiskStats>()));
    conditions.push_back(
        std::make_unique<InhibitorCondition>(std::make_unique<BusApplicationLocks>()));
    conditions.push_back(
        std::make_unique<RemoteLoginCondition>(std::make_unique<LogindSessions>()));
    conditions.push_back(std::make_unique<UserInputCondition>(inputIdleForThisSession()));
    return conditions;
}
