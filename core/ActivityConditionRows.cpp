// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ActivityConditionRows.h"

#include "core/ActivityLimits.h"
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

#include <algorithm>

using platform::BusApplicationLocks;
using platform::inputIdleForThisSession;
using platform::LogindSessions;
using platform::ProcDiskStats;
using platform::ProcNetDev;
using platform::ProcStatLoad;
using platform::ProcVmStat;
using platform::TrafficSource;
using platform::TrafficSum;
using Kind = ActivityConditionRow::Kind;

namespace {

// The section of the settings that holds the key of each threshold and switch row; the processor
// row has no section and no key.
const QString activitySection = QStringLiteral("Activity");
// Each message of a row names its form, one of these two, with its number and its built-in text;
// ActivityTexts::builtInConditionWords copies out only the built-in text of each row's holds and
// unknown.
const QString setupForm = QStringLiteral("SetupForm");
const QString mainForm = QStringLiteral("MainForm");
// The unit of both traffic thresholds, the same in every language.
const ActivityConditionRow::Message kiloBytesPerSecond{setupForm, 0, QStringLiteral("KB/s")};

// What the disks transfer, and what programs write into files before it
// reaches them: a copy or a download is seen from its first second, not
// only at write-back. Data written back is counted twice then (once written,
// once transferred), which errs on the side of a busy machine.
std::unique_ptr<TrafficSource> diskTraffic() {
    // DiskCondition is handed one source that adds these two, so it needs no knowledge of either
    // kernel file.
    std::vector<std::unique_ptr<TrafficSource>> sources;
    sources.push_back(std::make_unique<ProcDiskStats>());
    sources.push_back(std::make_unique<ProcVmStat>());
    return std::make_unique<TrafficSum>(std::move(sources));
}

// Those that ask over a bus or the X server ask at most once a second.
template <class Condition, class Source>
std::unique_ptr<ActivityCondition> paced(std::unique_ptr<Source> source) {
    // The condition class owns the source, and PacedCondition wraps the condition, so the pacing
    // stays outside the condition classes.
    return std::make_unique<PacedCondition>(std::make_unique<Condition>(std::move(source)));
}

// The table holds how to make each condition, not the condition itself: each call of a row's make
// builds a new condition with a new platform source.
QList<ActivityConditionRow> rows() {
    // C++ requires designated initializers in the order the members are declared, and members left
    // out keep their defaults, so the processor row has no key, range, control or caption. Its
    // figure takes no setting. The threshold rows range from ActivityLimits::minKBps to maxKBps,
    // so 0 turns them off. The switch rows default to 1. If a threshold was never set,
    // ActivitySettings gives network 50 and disk 1000, and isOn is true for both, since each is
    // above 0.
    return {
        {.name = QStringLiteral("processor"),
         .kind = Kind::Figure,
         .holds = {mainForm, 20, QStringLiteral("CPU 合計 %1 コア分")},
         .unknown = {mainForm, 19, QStringLiteral("CPU使用率を読めません")},
         .make =
             [] { return std::make_unique<ProcessorCondition>(std::make_unique<ProcStatLoad>()); }},
        {.name = QStringLiteral("network"),
         .kind = Kind::Threshold,
         .section = activitySection,
         .key = QStringLiteral("NetworkKBps"),
         .defaultValue = 50,
         .from = ActivityLimits::minKBps,
         .to = ActivityLimits::maxKBps,
         .control = QStringLiteral("txtNetworkKBps"),
         .caption = {setupForm, 16, QStringLiteral("ネットワーク")},
         .unit = kiloBytesPerSecond,
         .holds = {mainForm, 21, QStringLiteral("ネットワーク")},
         .make = [] { return std::make_unique<NetworkCondition>(std::make_unique<ProcNetDev>()); }},
        {.name = QStringLiteral("disk"),
         .kind = Kind::Threshold,
         .section = activitySection,
         .key = QStringLiteral("DiskKBps"),
         .defaultValue = 1000,
         .from = ActivityLimits::minKBps,
         .to = ActivityLimits::maxKBps,
         .control = QStringLiteral("txtDiskKBps"),
         .caption = {setupForm, 17, QStringLiteral("ディスク")},
         .unit = kiloBytesPerSecond,
         .holds = {mainForm, 22, QStringLiteral("ディスク")},
         .make = [] { return std::make_unique<DiskCondition>(diskTraffic()); }},
        {.name = QStringLiteral("inhibitor"),
         .kind = Kind::Switch,
         .section = activitySection,
         .key = QStringLiteral("Inhibitors"),
         .defaultValue = 1,
         .control = QStringLiteral("chkInhibitors"),
         .caption = {setupForm, 18, QStringLiteral("アプリの停止抑制")},
         .holds = {mainForm, 25, QStringLiteral("アプリが停止を抑制中: %1")},
         .unknown = {mainForm, 26, QStringLiteral("アプリの停止抑制を確認できません")},
         .make = [] { return paced<InhibitorCondition>(std::make_unique<BusApplicationLocks>()); }},
        {.name = QStringLiteral("remote login"),
         .kind = Kind::Switch,
         .section = activitySection,
         .key = QStringLiteral("RemoteLogins"),
         .defaultValue = 1,
         .control = QStringLiteral("chkRemoteLogins"),
         .caption = {setupForm, 19, QStringLiteral("リモートログイン")},
         .holds = {mainForm, 27, QStringLiteral("リモートログイン: %1")},
         .unknown = {mainForm, 28, QStringLiteral("ログインを確認できません")},
         .make = [] { return paced<RemoteLoginCondition>(std::make_unique<LogindSessions>()); }},
        {.name = QStringLiteral("user input"),
         .kind = Kind::Switch,
         .section = activitySection,
         .key = QStringLiteral("UserInput"),
         .defaultValue = 1,
         .control = QStringLiteral("chkUserInput"),
         .caption = {setupForm, 20, QStringLiteral("キーボード・マウス操作")},
         .holds = {mainForm, 29, QStringLiteral("キーボード・マウス操作")},
         .unknown = {mainForm, 30, QStringLiteral("キーボード・マウス操作を確認できません")},
         .make = [] { return paced<UserInputCondition>(inputIdleForThisSession()); }},
    };
}

} // namespace

namespace ActivityConditionRows {

const QList<ActivityConditionRow> &all() {
    // A function-local static is built on the first call, and C++ makes that initialization
    // thread-safe. Every later call returns the same list, so pointers that find returns stay
    // valid for the rest of the process.
    static const QList<ActivityConditionRow> table = rows();
    return table;
}

// A linear search that compares whole names exactly, so "remote login" must be passed with its
// space, just as the row writes it.
const ActivityConditionRow *find(QStringView name) {
    const QList<ActivityConditionRow> &table = all();
    const auto row =
        std::find_if(table.begin(), table.end(),
                     [name](const ActivityConditionRow &row) { return row.name == name; });
    // Null when no row has the name; otherwise the pointer points into the static table.
    return row == table.end() ? nullptr : &*row;
}

} // namespace ActivityConditionRows
