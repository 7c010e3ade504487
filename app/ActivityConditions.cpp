// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ActivityConditions.h"

#include "core/DiskCondition.h"
#include "core/InhibitorCondition.h"
#include "core/NetworkCondition.h"
#include "core/PacedCondition.h"
#include "core/ProcessorCondition.h"
#include "core/RemoteLoginCondition.h"
#include "core/UserInputCondition.h"
#include "platform/desktop/InputIdleForSession.h"
#include "platform/kernel/ProcDiskStats.h"
#include "platform/kernel/ProcNetDev.h"
#include "platform/kernel/ProcStatLoad.h"
#include "platform/kernel/ProcVmStat.h"
#include "platform/kernel/TrafficSum.h"
#include "platform/session/BusApplicationLocks.h"
#include "platform/session/LogindSessions.h"

using platform::BusApplicationLocks;
using platform::inputIdleForThisSession;
using platform::LogindSessions;
using platform::ProcDiskStats;
using platform::ProcNetDev;
using platform::ProcStatLoad;
using platform::ProcVmStat;
using platform::TrafficSource;
using platform::TrafficSum;

namespace {

// What the disks transfer, and what programs write into files before it
// reaches them: a copy or a download is seen from its first second, not
// only at write-back. Data written back is counted twice then (once written,
// once transferred), which errs on the side of a busy machine.
std::unique_ptr<TrafficSource> diskTraffic() {
    std::vector<std::unique_ptr<TrafficSource>> sources;
    sources.push_back(std::make_unique<ProcDiskStats>());
    sources.push_back(std::make_unique<ProcVmStat>());
    return std::make_unique<TrafficSum>(std::move(sources));
}

} // namespace

// The processor comes first: its reading carries the figure the window shows.
// Those that ask over a bus or the X server ask at most once a second.
ActivitySampler::Conditions activityConditions() {
    ActivitySampler::Conditions conditions;
    conditions.push_back(std::make_unique<ProcessorCondition>(std::make_unique<ProcStatLoad>()));
    conditions.push_back(std::make_unique<NetworkCondition>(std::make_unique<ProcNetDev>()));
    conditions.push_back(std::make_unique<DiskCondition>(diskTraffic()));
    conditions.push_back(std::make_unique<PacedCondition>(
        std::make_unique<InhibitorCondition>(std::make_unique<BusApplicationLocks>())));
    conditions.push_back(std::make_unique<PacedCondition>(
        std::make_unique<RemoteLoginCondition>(std::make_unique<LogindSessions>())));
    conditions.push_back(std::make_unique<PacedCondition>(
        std::make_unique<UserInputCondition>(inputIdleForThisSession())));
    return conditions;
}
