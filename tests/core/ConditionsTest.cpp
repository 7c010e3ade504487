// SPDX-License-Identifier: GPL-3.0-or-later
// The activity conditions over stand-ins for their sources: what each reads
// as quiet, active, unavailable or unknown, and what it says for people.
#include "core/ActivityConditionRows.h"
#include "core/DiskCondition.h"
#include "core/InhibitorCondition.h"
#include "core/NetworkCondition.h"
#include "core/Options.h"
#include "core/ProcessorCondition.h"
#include "core/RemoteLoginCondition.h"
#include "core/UserInputCondition.h"
#include "platform/kernel/ProcStatLoad.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

using platform::InputIdleReport;
using platform::InputIdleSource;
using platform::LockReport;
using platform::LockSource;
using platform::ProcessorLoad;
using platform::ProcessorLoadSource;
using platform::ProcStatLoad;
using platform::RemoteLoginReport;
using platform::SessionSource;
using platform::Traffic;
using platform::TrafficSource;
using namespace std::chrono_literals;

namespace {

using State = ActivityCondition::State;
using Reading = ActivityCondition::Reading;

// Maps each State to its enumerator's name for test output; any value outside the listed cases
// falls through to "?".
const char *stateName(State state) {
    switch (state) {
    case State::Quiet:
        return "Quiet";
    case State::Active:
        return "Active";
    case State::Unavailable:
        return "Unavailable";
    case State::Unknown:
        return "Unknown";
    case State::Off:
        return "Off";
    case State::Skipped:
        return "Skipped";
    case State::Deferred:
        return "Deferred";
    }
    return "?";
}

} // namespace

// Lets gtest print a State in failure messages by name, through stateName, instead of as a bare
// number.
void PrintTo(ActivityCondition::State state, std::ostream *out) {
    *out << stateName(state);
}

namespace {

// A timer that never expires, passed to every prepare and read so that no scripted source is ever
// cut short by a deadline.
const QDeadlineTimer noDeadline(QDeadlineTimer::Forever);

// ---- the processor --------------------------------------------------------

struct SpreadCase {
    // Used as the generated test name and as the printed label of the case.
    const char *name;
    // Load of the busiest processor in percent; the test also expects it back unchanged as the
    // reading's usagePercent.
    int busiestPercent;
    // Busy time of the whole machine, counted in processors, so 2.24 means the work of 2.24
    // processors.
    double processorsWorth;
    // Passed as the second argument of readingFor; the case names treat it as the threshold in
    // percent.
    double startExitRate;
    State expected;
};

// Prints only the name, so a failing case is identified without dumping its numbers.
void PrintTo(const SpreadCase &spreadCase, std::ostream *out) {
    *out << spreadCase.name;
}

class ProcessorRuleTest : public testing::TestWithParam<SpreadCase> {};

TEST_P(ProcessorRuleTest, BusiestProcessorAndWholeMachineMustBothBeLow) {
    const SpreadCase &rule = GetParam();
    const Reading reading = ProcessorCondition::readingFor(
        ProcessorLoad{rule.busiestPercent, rule.processorsWorth}, rule.startExitRate);
    EXPECT_EQ(reading.state, rule.expected);
    EXPECT_EQ(reading.usagePercent, rule.busiestPercent);
}

// The whole machine may do what one processor at the threshold would, and
// never less than a quarter of one processor.
INSTANTIATE_TEST_SUITE_P(
    Loads, ProcessorRuleTest,
    testing::Values(SpreadCase{"SixteenAt14Percent", 14, 2.24, 15, State::Active},
                    SpreadCase{"ThreadHoppingOverSixteen", 6, 1.0, 15, State::Active},
                    SpreadCase{"SixtyFourAt10Percent", 10, 6.4, 15, State::Active},
                    SpreadCase{"SixtyFourAtRest", 0, 0.192, 15, State::Quiet},
                    SpreadCase{"OneBusyOfEight", 100, 1.0, 15, State::Active},
                    SpreadCase{"EightIdle", 2, 0.02, 15, State::Quiet},
                    SpreadCase{"QuarterProcessorIsTheFloor", 10, 0.25, 15, State::Quiet},
                    SpreadCase{"JustOverAQuarter", 10, 0.26, 15, State::Active},
                    SpreadCase{"BusiestAtTheThreshold", 15, 0.15, 15, State::Quiet},
                    SpreadCase{"BusiestOverTheThreshold", 16, 0.16, 15, State::Active},
                    SpreadCase{"HigherThresholdAllowsMore", 50, 0.6, 60, State::Quiet},
                    SpreadCase{"HigherThresholdStillLimitsTheWhole", 50, 0.61, 60, State::Active},
                    // At 100 one processor may be fully busy, not two.
                    SpreadCase{"Threshold100OneProcessorBusy", 100, 1.0, 100, State::Quiet},
                    SpreadCase{"Threshold100TwoProcessorsBusy", 100, 2.0, 100, State::Active},
                    SpreadCase{"Threshold0IdleMachine", 0, 0.1, 0, State::Quiet},
                    SpreadCase{"Threshold0AnyBusyProcessor", 1, 0.01, 0, State::Active},
                    SpreadCase{"NegativeThresholdAlwaysHolds", 0, 0, -1, State::Active}),
    [](const testing::TestParamInfo<SpreadCase> &info) { return std::string(info.param.name); });

TEST(ProcessorConditionTest, SaysForPeopleWhatKeepsTheProcessorsBusy) {
    // When the busiest processor is over the threshold (45 against 15), the detail for people
    // names that processor's percent.
    EXPECT_EQ(ProcessorCondition::readingFor({45, 0.5}, 15).detail, u"CPU 45 %"_s);
    // Here only the whole machine is over (2.24 against a floor of 0.25), so the detail gives the
    // machine's total, rounded to one decimal.
    const Reading spread = ProcessorCondition::readingFor({14, 2.24}, 15);
    EXPECT_EQ(spread.detail, u"CPU 合計 2.2 コア分"_s);
    // The log keeps two decimals and its own English words.
    EXPECT_EQ(spread.logDetail, u"processors 2.24 processors' worth busy"_s);
    // A Quiet reading carries no detail for people.
    EXPECT_TRUE(ProcessorCondition::readingFor({3, 0.1}, 15).detail.isEmpty());
}

// Real /proc/stat readings, the rule applied to what the reader makes of them.
struct ProcStatCase {
    // Name of a folder under the fixture directory holding a "before" and an "after" snapshot of
    // the kernel's counters.
    const char *fixture;
    State expected;
    // Expected usagePercent of the second reading; empty where no figure is expected.
    std::optional<int> usage;
};

void PrintTo(const ProcStatCase &procStatCase, std::ostream *out) {
    *out << procStatCase.fixture;
}

class ProcessorOnProcStatTest : public testing::TestWithParam<ProcStatCase> {};

// The stand-in is rewritten in place, as the reader keeps the file open.
void install(const QString &path, const QString &fixture) {
    // A fixture that cannot be opened fails the test before anything is written.
    QFile source(fixture);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile file(path);
    // Truncate empties the existing file at path before writing, so a snapshot shorter than the
    // previous one leaves none of the older text behind it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(source.readAll());
}

// Load is measured between two snapshots, so the first read, with only "before" in place, has
// nothing to compare yet. The second read judges the difference between "before" and "after".
TEST_P(ProcessorOnProcStatTest, JudgesWhatTheKernelCounted) {
    QTemporaryDir dir;
    // The stat file lives in the temporary folder, which is removed when dir goes out of scope at
    // the end of the test.
    const QString stat = dir.filePath(u"stat"_s);
    // ZELK_TEST_FIXTURE_DIR is a string literal that the preprocessor joins with the literal after
    // it, giving the path to the fixture set.
    const QString folder = QStringLiteral(ZELK_TEST_FIXTURE_DIR "/core/proc-stat/") +
                           QLatin1String(GetParam().fixture);
    // The condition is built on the path before any snapshot is installed there.
    ProcessorCondition condition(std::make_unique<ProcStatLoad>(stat));
    const Options options;
    install(stat, folder + u"/before"_s);
    EXPECT_EQ(condition.read(options, noDeadline).state, State::Unknown);
    install(stat, folder + u"/after"_s);
    const Reading reading = condition.read(options, noDeadline);
    EXPECT_EQ(reading.state, GetParam().expected);
    // For "frozen" the expected reading is Unknown with no percent, so the condition reports
    // neither a busy nor an idle machine.
    EXPECT_EQ(reading.usagePercent, GetParam().usage);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ProcessorOnProcStatTest,
                         testing::Values(ProcStatCase{"sixteen-at-14", State::Active, 14},
                                         ProcStatCase{"hopping-thread-16", State::Active, 6},
                                         ProcStatCase{"sixty-four-at-10", State::Active, 10},
                                         ProcStatCase{"sixty-four-at-0.3", State::Quiet, 0},
                                         ProcStatCase{"eight-one-busy", State::Active, 100},
                                         ProcStatCase{"eight-idle", State::Quiet, 2},
                                         ProcStatCase{"frozen", State::Unknown, std::nullopt}),
                         [](const testing::TestParamInfo<ProcStatCase> &info) {
                             // gtest test names may hold only letters, digits and underscores, so
                             // "sixty-four-at-0.3" becomes "sixty_four_at_0_3".
                             std::string name = info.param.fixture;
                             for (char &c : name) {
                                 if (c == '-' || c == '.') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// Statistics that give the scripted loads in turn, nothing when none is left.
class ScriptedLoad : public ProcessorLoadSource {
public:
    // Popped from the front, one per call. Once empty, every call fails, so a default-built
    // ScriptedLoad always fails.
    std::deque<std::optional<ProcessorLoad>> loads;
    std::optional<ProcessorLoad> readSincePrevious() override {
        if (loads.empty()) {
            return std::nullopt;
        }
        const std::optional<ProcessorLoad> load = loads.front();
        loads.pop_front();
        return load;
    }
};

// A reading that fails is no reading: never an idle one, and never the
// figure of the reading before it.
TEST(ProcessorConditionTest, FailedReadingHoldsAndDoesNotRepeatTheLastFigure) {
    auto source = std::make_unique<ScriptedLoad>();
    // The first call yields 42 %; the second call fails.
    source->loads = {ProcessorLoad{42, 0.42}, std::nullopt};
    ProcessorCondition condition(std::move(source));
    const Options options;
    // The source reports loads itself, so even the first read of the condition already carries a
    // figure.
    EXPECT_EQ(condition.read(options, noDeadline).usagePercent, 42);
    const Reading failed = condition.read(options, noDeadline);
    EXPECT_EQ(failed.state, State::Unknown);
    EXPECT_EQ(failed.usagePercent, std::nullopt);
    // holds() is true for an Unknown reading, so a failed read still counts as possible activity.
    EXPECT_TRUE(failed.holds());
}

// ---- network and disks ------------------------------------------------------

class ScriptedTraffic : public TrafficSource {
public:
    // One entry is consumed per call, front first; nullopt stands for a read that failed.
    std::deque<std::optional<Traffic>> readings;
    // Counts every call, including those that returned nothing, so a test can show that the source
    // was not read at all.
    int reads = 0;
    std::optional<Traffic> readSincePrevious() override {
        ++reads;
        if (readings.empty()) {
            return std::nullopt;
        }
        const std::optional<Traffic> traffic = readings.front();
        readings.pop_front();
        return traffic;
    }
};

struct TrafficCase {
    const char *name;
    // True chooses DiskCondition and the "disk" setting; false chooses NetworkCondition and the
    // "network" setting.
    bool disk;
    double thresholdKBps;
    std::optional<Traffic> traffic; // in the second reading
    State expected;
    // Expected detail for people; empty when the reading is Quiet.
    const char *detail;
};

void PrintTo(const TrafficCase &trafficCase, std::ostream *out) {
    *out << trafficCase.name;
}

class TrafficConditionTest : public testing::TestWithParam<TrafficCase> {};

TEST_P(TrafficConditionTest, RateOverTheWholeIntervalAgainstTheThreshold) {
    const TrafficCase &trafficCase = GetParam();
    auto source = std::make_unique<ScriptedTraffic>();
    ScriptedTraffic &scripted = *source;
    // The first entry is consumed by the start-up read below; only the second one is judged.
    scripted.readings = {std::nullopt, trafficCase.traffic};
    std::unique_ptr<ActivityCondition> condition;
    Options options;
    if (trafficCase.disk) {
        condition = std::make_unique<DiskCondition>(std::move(source));
        options.activity.set(u"disk"_s, trafficCase.thresholdKBps);
    } else {
        condition = std::make_unique<NetworkCondition>(std::move(source));
        options.activity.set(u"network"_s, trafficCase.thresholdKBps);
    }
    // Its result is not checked; the read only starts the measuring.
    condition->read(options, noDeadline); // the first reading, at start-up
    const Reading reading = condition->read(options, noDeadline);
    EXPECT_EQ(reading.state, trafficCase.expected);
    EXPECT_EQ(reading.detail, QString::fromUtf8(trafficCase.detail));
}

INSTANTIATE_TEST_SUITE_P(
    Rates, TrafficConditionTest,
    testing::Values(
        // 2 MB arriving a second, the download of the report.
        TrafficCase{"Download", false, 50, Traffic{6000000, 3s}, State::Active,
                    "ネットワーク 2.0 MB/s"},
        TrafficCase{"AtTheThreshold", false, 50, Traffic{150000, 3s}, State::Quiet, ""},
        TrafficCase{"JustOver", false, 50, Traffic{150003, 3s}, State::Active,
                    "ネットワーク 50 KB/s"},
        TrafficCase{"BackgroundChatter", false, 50, Traffic{3000, 3s}, State::Quiet, ""},
        // 20 MB a second written to a USB disk.
        TrafficCase{"CopyToUsbDisk", true, 1000, Traffic{60000000, 3s}, State::Active,
                    "ディスク 20 MB/s"},
        TrafficCase{"DiskAtRest", true, 1000, Traffic{100000, 3s}, State::Quiet, ""},
        TrafficCase{"ShortInterval", true, 1000, Traffic{1100000, 1s}, State::Active,
                    "ディスク 1.1 MB/s"},
        // Counters that could not be read, or went back: nobody knows.
        TrafficCase{"Unreadable", false, 50, std::nullopt, State::Unknown,
                    "ネットワーク: 読めません"},
        TrafficCase{"NoTimePassed", true, 1000, Traffic{0, 0s}, State::Unknown,
                    "ディスク: 読めません"}),
    [](const testing::TestParamInfo<TrafficCase> &info) { return std::string(info.param.name); });

// Off, the source is not read; on again, its last reading stands for no tick
// and a new first reading is taken.
TEST(TrafficConditionTest, ThresholdOfZeroTurnsItOffAndBackOnMeasuresAnew) {
    auto source = std::make_unique<ScriptedTraffic>();
    ScriptedTraffic &scripted = *source;
    // Traced: the first read takes entry one. The two Off reads take nothing. Switched back on,
    // the read takes entry two and reads as a fresh first reading. Then 90,000,000 bytes in 1 s is
    // Active, and 1000 bytes in 1 s is Quiet.
    scripted.readings = {std::nullopt, std::nullopt, Traffic{90000000, 1s}, Traffic{1000, 1s}};
    NetworkCondition condition(std::move(source));
    Options options;
    condition.read(options, noDeadline);
    options.activity.set(u"network"_s, 0);
    EXPECT_EQ(condition.read(options, noDeadline).state, State::Off);
    options.activity.set(u"network"_s, -5);
    EXPECT_EQ(condition.read(options, noDeadline).state, State::Off);
    // Only the start-up read reached the source; zero and negative thresholds both leave it
    // unread.
    EXPECT_EQ(scripted.reads, 1);

    options.activity.set(u"network"_s, 50);
    const Reading first = condition.read(options, noDeadline);
    // The same failed source read that gives "unreadable" elsewhere is reported here as the start
    // of measuring, because the condition was off before.
    EXPECT_EQ(first.state, State::Unknown);
    EXPECT_EQ(first.detail, u"ネットワーク: 計測を開始しました"_s);
    EXPECT_EQ(condition.read(options, noDeadline).state, State::Active);
    EXPECT_EQ(condition.read(options, noDeadline).state, State::Quiet);
}

// Skipped (nothing counted), the source is not read, and the next reading
// is a first one: it never spans the ticks skipped.
TEST(TrafficConditionTest, SkippedMeasuresAnew) {
    auto source = std::make_unique<ScriptedTraffic>();
    ScriptedTraffic &scripted = *source;
    // Traced: entry one goes to the first read. skip() takes nothing. Entry two goes to the fresh
    // first reading (Unknown). Entry three, 1000 bytes in 1 s, reads Quiet under the default disk
    // setting.
    scripted.readings = {std::nullopt, std::nullopt, Traffic{1000, 1s}};
    DiskCondition condition(std::move(source));
    const Options options;
    condition.read(options, noDeadline);
    // skip() itself must not read the source, which the count below checks.
    condition.skip();
    EXPECT_EQ(scripted.reads, 1);
    EXPECT_EQ(condition.read(options, noDeadline).state, State::Unknown);
    EXPECT_EQ(condition.read(options, noDeadline).state, State::Quiet);
}

// ---- applications' locks ----------------------------------------------------

class ScriptedLocks : public LockSource {
public:
    // Returned from every answers call whether or not ask came first; only asked records that a
    // question went out.
    QList<LockReport> reports;
    int asked = 0;
    void ask(const QDeadlineTimer &) override { ++asked; }
    QList<LockReport> answers(const QDeadlineTimer &) override { return reports; }
};

// Builds a report for one place. Only Failed gets a problem text, and the holder stays empty
// unless one is given.
LockReport lock(LockReport::State state, const char *place, const char *holder = "") {
    LockReport report;
    report.state = state;
    report.place = QLatin1String(place);
    report.holder = QString::fromUtf8(holder);
    report.problem = state == LockReport::State::Failed ? u"no answer"_s : QString();
    return report;
}

struct LockCase {
    const char *name;
    // Reports from every place consulted, in the order the condition receives them.
    QList<LockReport> reports;
    State expected;
    const char *detail;
};

void PrintTo(const LockCase &lockCase, std::ostream *out) {
    *out << lockCase.name;
}

class InhibitorConditionTest : public testing::TestWithParam<LockCase> {};

// Rules shown by the cases: any Held report makes the reading Active, naming its holder, or the
// place where the holder is empty. A Failed report with nothing Held gives Unknown. Free and
// Absent reports together give Quiet. Only all-Absent gives Unavailable, with no detail.
TEST_P(InhibitorConditionTest, AnyLockHoldsAndOnlyNoPlaceAtAllIsUnavailable) {
    auto source = std::make_unique<ScriptedLocks>();
    source->reports = GetParam().reports;
    InhibitorCondition condition(std::move(source));
    const Options options;
    // prepare sends the question and read collects the answers, in that order.
    condition.prepare(options, noDeadline);
    const Reading reading = condition.read(options, noDeadline);
    EXPECT_EQ(reading.state, GetParam().expected);
    EXPECT_EQ(reading.detail, QString::fromUtf8(GetParam().detail));
}

using Lock = LockReport::State;

INSTANTIATE_TEST_SUITE_P(
    Places, InhibitorConditionTest,
    testing::Values(LockCase{"VideoPlayerOnLogind",
                             {lock(Lock::Held, "systemd-logind", "Videos (Playing video)"),
                              lock(Lock::Absent, "GNOME"), lock(Lock::Absent, "KDE")},
                             State::Active,
                             "アプリが停止を抑制中: Videos (Playing video)"},
                    LockCase{"UnnamedKdeInhibition",
                             {lock(Lock::Free, "systemd-logind"), lock(Lock::Absent, "GNOME"),
                              lock(Lock::Held, "KDE")},
                             State::Active,
                             "アプリが停止を抑制中: KDE"},
                    // A lock is a lock, even where another place does not answer.
                    LockCase{"HeldBeatsFailed",
                             {lock(Lock::Failed, "systemd-logind"),
                              lock(Lock::Held, "GNOME", "Firefox")},
                             State::Active,
                             "アプリが停止を抑制中: Firefox"},
                    LockCase{"NobodyHoldsOne",
                             {lock(Lock::Free, "systemd-logind"), lock(Lock::Free, "GNOME"),
                              lock(Lock::Absent, "KDE")},
                             State::Quiet,
                             ""},
                    LockCase{"PlaceThatFailsHolds",
                             {lock(Lock::Free, "systemd-logind"), lock(Lock::Failed, "GNOME")},
                             State::Unknown,
                             "アプリの停止抑制を確認できません"},
                    LockCase{"NoPlaceAtAll",
                             {lock(Lock::Absent, "systemd-logind"), lock(Lock::Absent, "GNOME"),
                              lock(Lock::Absent, "KDE")},
                             State::Unavailable,
                             ""}),
    [](const testing::TestParamInfo<LockCase> &info) { return std::string(info.param.name); });

TEST(InhibitorConditionTest, SwitchedOffAsksNobody) {
    auto source = std::make_unique<ScriptedLocks>();
    ScriptedLocks &scripted = *source;
    scripted.reports = {lock(Lock::Held, "systemd-logind", "Videos")};
    InhibitorCondition condition(std::move(source));
    Options options;
    // A setting of 0 switches the condition off, even though a lock is scripted as held.
    options.activity.set(u"inhibitor"_s, 0);
    condition.prepare(options, noDeadline);
    EXPECT_EQ(condition.read(options, noDeadline).state, State::Off);
    // Off, prepare asks no place at all.
    EXPECT_EQ(scripted.asked, 0);
}

// ---- remote logins ----------------------------------------------------------

class ScriptedSessions : public SessionSource {
public:
    // Returned unchanged on every call to answer.
    RemoteLoginReport report;
    int asked = 0;
    void ask(const QDeadlineTimer &) override { ++asked; }
    RemoteLoginReport answer(const QDeadlineTimer &) override { return report; }
};

struct RemoteCase {
    const char *name;
    RemoteLoginReport::State reported;
    bool on;
    State expected;
    const char *detail;
};

void PrintTo(const RemoteCase &remoteCase, std::ostream *out) {
    *out << remoteCase.name;
}

class RemoteLoginConditionTest : public testing::TestWithParam<RemoteCase> {};

TEST_P(RemoteLoginConditionTest, SomeoneLoggedInFromElsewhereHolds) {
    auto source = std::make_unique<ScriptedSessions>();
    ScriptedSessions &scripted = *source;
    // The fields are state, the user named in the detail, and the problem text.
    scripted.report = {GetParam().reported, u"alice"_s, u"no answer"_s};
    RemoteLoginCondition condition(std::move(source));
    Options options;
    // The bool becomes 1 or 0; false turns the condition off, just as 0 does for the other rows.
    options.activity.set(u"remote login"_s, GetParam().on);
    condition.prepare(options, noDeadline);
    const Reading reading = condition.read(options, noDeadline);
    EXPECT_EQ(reading.state, GetParam().expected);
    EXPECT_EQ(reading.detail, QString::fromUtf8(GetParam().detail));
    // Asked exactly once when on, by prepare, and never when off.
    EXPECT_EQ(scripted.asked, GetParam().on ? 1 : 0);
}

using Remote = RemoteLoginReport::State;

INSTANTIATE_TEST_SUITE_P(
    Reports, RemoteLoginConditionTest,
    testing::Values(
        RemoteCase{"Someone", Remote::Someone, true, State::Active, "リモートログイン: alice"},
        RemoteCase{"Nobody", Remote::Nobody, true, State::Quiet, ""},
        RemoteCase{"NoLogind", Remote::Absent, true, State::Unavailable, ""},
        RemoteCase{"LogindFails", Remote::Failed, true, State::Unknown, "ログインを確認できません"},
        RemoteCase{"SwitchedOff", Remote::Someone, false, State::Off, ""}),
    [](const testing::TestParamInfo<RemoteCase> &info) { return std::string(info.param.name); });

// ---- keyboard and mouse -----------------------------------------------------

class ScriptedIdle : public InputIdleSource {
public:
    // Returned unchanged on every call to answer; asked counts only calls to ask.
    InputIdleReport report;
    int asked = 0;
    void ask(const QDeadlineTimer &) override { ++asked; }
    InputIdleReport answer(const QDeadlineTimer &) override { return report; }
};

struct InputCase {
    const char *name;
    // The fields are state, idle time and problem text.
    InputIdleReport report;
    State expected;
    // How long it tells the input has been quiet: what the count may span.
    std::optional<std::chrono::milliseconds> quietFor;
};

void PrintTo(const InputCase &inputCase, std::ostream *out) {
    *out << inputCase.name;
}

class UserInputConditionTest : public testing::TestWithParam<InputCase> {};

// The first reading looks back one interval (3 s by default). The time
// since the last input comes with it, for the count to be cut to.
TEST_P(UserInputConditionTest, InputSinceThePreviousTickHolds) {
    auto source = std::make_unique<ScriptedIdle>();
    source->report = GetParam().report;
    UserInputCondition condition(std::move(source));
    // The condition says it reports how long input has been quiet, which the quietFor checks below
    // rely on.
    EXPECT_TRUE(condition.tellsQuietTime());
    const Options options;
    condition.prepare(options, noDeadline);
    const Reading reading = condition.read(options, noDeadline);
    EXPECT_EQ(reading.state, GetParam().expected);
    EXPECT_EQ(reading.quietFor, GetParam().quietFor);
}

using Idle = InputIdleReport::State;

INSTANTIATE_TEST_SUITE_P(
    Reports, UserInputConditionTest,
    testing::Values(
        InputCase{"MouseMovedJustNow", {Idle::Known, 400ms, {}}, State::Active, 400ms},
        InputCase{"TypedTwoSecondsAgo", {Idle::Known, 2s, {}}, State::Active, 2s},
        InputCase{"NothingForAMinute", {Idle::Known, 60s, {}}, State::Quiet, 60s},
        InputCase{"NothingCanTell", {Idle::Absent, 0ms, {}}, State::Unavailable, std::nullopt},
        InputCase{"ServerFails", {Idle::Failed, 0ms, u"broken"_s}, State::Unknown, std::nullopt}),
    [](const testing::TestParamInfo<InputCase> &info) { return std::string(info.param.name); });

// Later readings look back to the one before.
TEST(UserInputConditionTest, LooksBackToThePreviousReading) {
    // Input counts only if the idle time is strictly shorter than the span looked back: 999 ms
    // against 1 s is input, 1000 ms is not.
    EXPECT_TRUE(UserInputCondition::inputSince(999ms, 1s));
    EXPECT_FALSE(UserInputCondition::inputSince(1000ms, 1s));
    auto source = std::make_unique<ScriptedIdle>();
    ScriptedIdle &scripted = *source;
    scripted.report = {Idle::Known, 60s, {}};
    UserInputCondition condition(std::move(source));
    Options options;
    // The first reading, with 60 s idle, sets the time from which the next one looks back.
    condition.read(options, noDeadline);
    scripted.report = {Idle::Known, 200ms, {}};
    std::this_thread::sleep_for(100ms);
    // At least 100 ms passed since the previous reading and the idle time is 200 ms, so the input
    // came before that reading and counts as Quiet.
    EXPECT_EQ(condition.read(options, noDeadline).state, State::Quiet);
    scripted.report = {Idle::Known, 100ms, {}};
    std::this_thread::sleep_for(150ms);
    const Reading input = condition.read(options, noDeadline);
    // At least 150 ms passed and the idle time is 100 ms, so the input came after the previous
    // reading.
    EXPECT_EQ(input.state, State::Active);
    EXPECT_EQ(input.detail, u"キーボード・マウス操作"_s);

    options.activity.set(u"user input"_s, 0);
    condition.prepare(options, noDeadline);
    EXPECT_EQ(condition.read(options, noDeadline).state, State::Off);
    // The count covers the whole test: the reads above ran without prepare, and the switched-off
    // prepare added no question either.
    EXPECT_EQ(scripted.asked, 0);
}

// An X server on a clock of the test's: it measures the idle time when the
// question reaches it, and the answer comes when the test says.
class ClockedIdle : public InputIdleSource {
public:
    using Clock = UserInputCondition::Clock;

    // The test's clock time, moved by the test between prepare and read.
    Clock::time_point now{};
    // Empty means no input yet; a time later than now also counts as not yet happened.
    std::optional<Clock::time_point> lastInput;

    void ask(const QDeadlineTimer &) override {
        // Idle time is measured when the question arrives and kept until the answer is collected.
        // Without input so far it is 60 s, far longer than any look-back used.
        m_idle = lastInput && *lastInput <= now
                     ? std::chrono::duration_cast<std::chrono::milliseconds>(now - *lastInput)
                     : std::chrono::milliseconds(60s);
    }
    // Returns the idle time measured at ask, so moving now before answer does not change it.
    InputIdleReport answer(const QDeadlineTimer &) override { return {Idle::Known, m_idle, {}}; }

private:
    std::chrono::milliseconds m_idle{0};
};

struct SpanCase {
    const char *name;
    // Each tick's question goes out and its answer comes back at these
    // times (ms): an answer comes late when the tick waited for a slow
    // logind before it.
    std::vector<std::pair<int, int>> ticks;
    // Time of the single input on the test's clock; it lies in the future for ticks asked before
    // it.
    int inputAt; // ms
    // Expected state of each tick's reading, in order.
    std::vector<State> expected;
};

void PrintTo(const SpanCase &spanCase, std::ostream *out) {
    *out << spanCase.name;
}

class UserInputSpanTest : public testing::TestWithParam<SpanCase> {};

// Consecutive readings cover the time without a gap whatever the other
// conditions made the tick wait for.
TEST_P(UserInputSpanTest, EveryMomentIsInSomeReading) {
    auto source = std::make_unique<ClockedIdle>();
    ClockedIdle &server = *source;
    // The condition takes its time from the same clock as the server, so its look-back spans are
    // computed in the test's milliseconds.
    UserInputCondition condition(std::move(source), [&server] { return server.now; });
    server.lastInput =
        ClockedIdle::Clock::time_point(std::chrono::milliseconds(GetParam().inputAt));
    Options options;
    // One-second interval, which sets how far the first reading looks back.
    options.IntervalSec = 1;
    std::vector<State> states;
    for (const auto &[askedAt, answeredAt] : GetParam().ticks) {
        server.now = ClockedIdle::Clock::time_point(std::chrono::milliseconds(askedAt));
        // The question goes out at askedAt and the reading is taken at answeredAt, as a tick that
        // waited on other conditions would see it.
        condition.prepare(options, noDeadline);
        server.now = ClockedIdle::Clock::time_point(std::chrono::milliseconds(answeredAt));
        states.push_back(condition.read(options, noDeadline).state);
    }
    EXPECT_EQ(states, GetParam().expected);
}

// Traced for the first case: the tick asked at 2000 sees the input at 3500 as still to come, so it
// reads Quiet. Asked at 5000, the server measures 1500 ms idle. The span since the previous
// question, at 2000, is 3000 ms, so the input counts. The span since the previous answer, at 4000,
// would have been 1000 ms and missed it. For the last case the server measures 400 ms at 1000, and
// the look-back from the answer at 1500 reaches 500, so the input at 600 counts.
INSTANTIATE_TEST_SUITE_P(
    Ticks, UserInputSpanTest,
    testing::Values(
        // The first tick waited 2 s for logind; the mouse moved while it
        // waited, after the X server had answered it.
        SpanCase{"InputWhileASlowAnswerWasAwaited",
                 {{1000, 1010}, {2000, 4000}, {5000, 5010}, {6000, 6010}},
                 3500,
                 {State::Quiet, State::Quiet, State::Active, State::Quiet}},
        // Every other tick slow, the input in the second slow wait.
        SpanCase{"InputWhileEveryOtherTickWaited",
                 {{1000, 2900}, {3000, 3010}, {4000, 5900}, {6000, 6010}},
                 4500,
                 {State::Quiet, State::Quiet, State::Quiet, State::Active}},
        // Input just after the server measured, while its answer was on its
        // way, is in the next reading.
        SpanCase{"InputWhileTheAnswerWasOnItsWay",
                 {{1000, 1010}, {2000, 2500}, {3000, 3010}},
                 2001,
                 {State::Quiet, State::Quiet, State::Active}},
        // The first reading looks back one interval from its answer.
        SpanCase{"FirstReadingLooksBackOneInterval", {{1000, 1500}}, 600, {State::Active}}),
    [](const testing::TestParamInfo<SpanCase> &info) { return std::string(info.param.name); });

// ---- the words for people ---------------------------------------------------

// Every detail a condition gives for people is made of the words the tick's
// settings carry (those of the message file); the log keeps its English.
TEST(ConditionWordsTest, EveryDetailForPeopleUsesTheWordsOfTheSettings) {
    Options options;
    // %1 marks where the condition's own word or figure goes; the brackets let the checks below
    // tell the settings' words from the log's English.
    ActivityTexts &texts = options.activityTexts;
    texts.conditions[u"processor"_s] = {u"[cores %1]"_s, u"[cpu?]"_s};
    texts.conditions[u"network"_s] = {u"[net]"_s, {}};
    texts.conditions[u"disk"_s] = {u"[disk]"_s, {}};
    texts.trafficFirstReading = u"[first %1]"_s;
    texts.trafficUnreadable = u"[unreadable %1]"_s;
    texts.conditions[u"inhibitor"_s] = {u"[lock %1]"_s, u"[locks?]"_s};
    texts.conditions[u"remote login"_s] = {u"[remote %1]"_s, u"[logins?]"_s};
    texts.conditions[u"user input"_s] = {u"[input]"_s, u"[input?]"_s};

    const auto processor = [&options](std::optional<ProcessorLoad> load) {
        // Gives the same load on every call, so even the first read has a figure.
        class OneLoad : public ProcessorLoadSource {
        public:
            explicit OneLoad(std::optional<ProcessorLoad> load) : m_load(load) {}
            std::optional<ProcessorLoad> readSincePrevious() override { return m_load; }

        private:
            std::optional<ProcessorLoad> m_load;
        };
        return ProcessorCondition(std::make_unique<OneLoad>(load)).read(options, noDeadline);
    };
    // readings is the number of reads: one read gives the first-reading text, while two give the
    // rate or, with last empty, the unreadable text.
    const auto traffic = [&options](bool disk, int readings, std::optional<Traffic> last) {
        auto source = std::make_unique<ScriptedTraffic>();
        source->readings = {std::nullopt, last};
        std::unique_ptr<ActivityCondition> condition;
        if (disk) {
            condition = std::make_unique<DiskCondition>(std::move(source));
        } else {
            condition = std::make_unique<NetworkCondition>(std::move(source));
        }
        Reading reading;
        for (int read = 0; read < readings; ++read) {
            reading = condition->read(options, noDeadline);
        }
        return reading;
    };
    // No prepare is called before read; the reading comes from the answers alone.
    const auto locks = [&options](LockReport report) {
        auto source = std::make_unique<ScriptedLocks>();
        source->reports = {report};
        return InhibitorCondition(std::move(source)).read(options, noDeadline);
    };
    const auto logins = [&options](RemoteLoginReport::State state) {
        auto source = std::make_unique<ScriptedSessions>();
        source->report = {state, u"alice"_s, u"no answer"_s};
        return RemoteLoginCondition(std::move(source)).read(options, noDeadline);
    };
    const auto input = [&options](InputIdleReport report) {
        auto source = std::make_unique<ScriptedIdle>();
        source->report = report;
        return UserInputCondition(std::move(source)).read(options, noDeadline);
    };

    // Traced: in "[first [net]]" the network's word fills the %1 of the first-reading text.
    // "[cores 2.2]" fills the processor text with the rounded total. The busiest-processor detail
    // stays "CPU 45 %" whatever the settings say.
    const std::pair<Reading, QString> cases[] = {
        {processor(std::nullopt), u"[cpu?]"_s},
        {processor(ProcessorLoad{14, 2.24}), u"[cores 2.2]"_s},
        {processor(ProcessorLoad{45, 0.5}), u"CPU 45 %"_s},
        {traffic(false, 1, std::nullopt), u"[first [net]]"_s},
        {traffic(true, 2, std::nullopt), u"[unreadable [disk]]"_s},
        {traffic(false, 2, Traffic{6000000, 3s}), u"[net] 2.0 MB/s"_s},
        {traffic(true, 2, Traffic{60000000, 3s}), u"[disk] 20 MB/s"_s},
        {locks(lock(Lock::Held, "systemd-logind", "Firefox")), u"[lock Firefox]"_s},
        {locks(lock(Lock::Failed, "GNOME")), u"[locks?]"_s},
        {logins(Remote::Someone), u"[remote alice]"_s},
        {logins(Remote::Failed), u"[logins?]"_s},
        {input({Idle::Known, 400ms, {}}), u"[input]"_s},
        {input({Idle::Failed, 0ms, u"broken"_s}), u"[input?]"_s},
    };
    for (const auto &[reading, expected] : cases) {
        // Every case is Active or Unknown, so every reading here has a detail to check.
        EXPECT_TRUE(reading.holds()) << expected.toStdString();
        EXPECT_EQ(reading.detail, expected);
        // The log's text must contain none of the settings' bracketed words.
        EXPECT_FALSE(reading.logDetail.contains(u'['))
            << "the log's words stay its own: " << reading.logDetail.toStdString();
    }
}

// ---- the rows ----------------------------------------------------------------

// Each condition is named after a row of the table, and reads the setting of
// that row: its value 0 turns it off, with nothing asked.
TEST(ConditionRowsTest, EachConditionReadsTheSettingOfTheRowOfItsName) {
    // One condition of each kind, each on a source that fails or answers nothing; only their rows
    // and the Off case are exercised.
    std::vector<std::unique_ptr<ActivityCondition>> conditions;
    conditions.push_back(std::make_unique<ProcessorCondition>(std::make_unique<ScriptedLoad>()));
    conditions.push_back(std::make_unique<NetworkCondition>(std::make_unique<ScriptedTraffic>()));
    conditions.push_back(std::make_unique<DiskCondition>(std::make_unique<ScriptedTraffic>()));
    conditions.push_back(std::make_unique<InhibitorCondition>(std::make_unique<ScriptedLocks>()));
    conditions.push_back(
        std::make_unique<RemoteLoginCondition>(std::make_unique<ScriptedSessions>()));
    conditions.push_back(std::make_unique<UserInputCondition>(std::make_unique<ScriptedIdle>()));
    // The table must have exactly as many rows as conditions built here.
    ASSERT_EQ(conditions.size(), std::size_t(ActivityConditionRows::all().size()))
        << "a condition for each row";
    for (const auto &condition : conditions) {
        const ActivityConditionRow *row = ActivityConditionRows::find(condition->name());
        ASSERT_TRUE(row) << condition->name().toStdString();
        // A condition gives a figure exactly when its row has no setting, and such rows are not
        // switched off below.
        EXPECT_EQ(condition->givesFigure(), !row->hasSetting()) << row->name.toStdString();
        if (!row->hasSetting())
            continue;
        Options options;
        // Each pass builds fresh Options, so only this row's setting is 0.
        options.activity.set(row->name, 0);
        condition->prepare(options, noDeadline);
        EXPECT_EQ(condition->read(options, noDeadline).state, State::Off)
            << row->name.toStdString();
    }
}

// After a skip the reading looks back one interval again, not to the last
// reading before it: input during the ticks skipped is not input since the
// previous tick.
TEST(UserInputConditionTest, SkippedLooksBackOneInterval) {
    auto source = std::make_unique<ScriptedIdle>();
    ScriptedIdle &scripted = *source;
    UserInputCondition condition(std::move(source));
    Options options;
    // A 0.2 s interval keeps the sleep short while still being shorter than the time skipped.
    options.IntervalSec = 0.2;
    scripted.report = {Idle::Known, 60s, {}};
    condition.read(options, noDeadline);
    condition.skip();
    std::this_thread::sleep_for(400ms);
    scripted.report = {Idle::Known, 300ms, {}};
    // 300 ms idle after a 400 ms wait would be input since the reading before the skip. Against a
    // look-back of one 0.2 s interval it is not, so the reading is Quiet.
    EXPECT_EQ(condition.read(options, noDeadline).state, State::Quiet);
}

} // namespace
