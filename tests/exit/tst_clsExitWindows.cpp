/*
 * Tests clsExitWindows against RecordingExitPlatform, which records each platform call as text and
 * each flag word that reaches the exit call. Each request sends its own base word: LogOff 0,
 * ShutDown 1, ReBoot 2, PowerOff 8. Turning force on adds 4 to every later request until it is
 * turned off. When the version query reports NT, the token and privilege steps run in full before
 * each exit call; otherwise only the version query and the exit call are made. Every request
 * returns 0, and its outcome is read back through lastResult and refusalReason.
 */
#include "exit/clsExitWindows.h"

#include "QtGTestPrinters.h"
#include "RecordingExitPlatform.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Request = std::function<std::int32_t(clsExitWindows &)>;

// One row of the parameterised table: the request to make, whether force is set first, and the
// exact flag word the exit call must receive.
struct FlagCase {
    const char *name;
    Request request;
    bool force;
    std::uint32_t expectedFlags;
};

// Member-function pointers are wrapped in std::function, so a case can invoke its request on
// whichever object the test builds.
const Request shutDown = &clsExitWindows::ShutDown;
const Request logOff = &clsExitWindows::LogOff;
const Request reBoot = &clsExitWindows::ReBoot;
const Request powerOff = &clsExitWindows::PowerOff;

class FlagWords : public testing::TestWithParam<FlagCase> {};

// The exact call texts recorded before each exit request on NT. The token handle 122 that
// OpenProcessToken yields is the one AdjustTokenPrivileges receives and the one CloseHandle
// closes.
const QStringList ntPrivilegeSteps = {
    QStringLiteral("GetVersionEx(size=148)"),
    QStringLiteral("GetCurrentProcess"),
    QStringLiteral("OpenProcessToken(-1,0x000f00ff)"),
    QStringLiteral("LookupPrivilegeValue(null,SeShutdownPrivilege)"),
    QStringLiteral("AdjustTokenPrivileges(122,0,count=1,luid=19,attr=2,0,null,null)"),
    QStringLiteral("CloseHandle(122)"),
};

} // namespace

// Constructing the object must not touch the platform; it starts with force off, a zero force word
// and a zero result.
TEST(ExitWindows, NewObjectIsNotForcedAndHasNoResult) {
    RecordingExitPlatform platform;
    clsExitWindows exitWindows(platform);
    EXPECT_FALSE(exitWindows.force());
    EXPECT_EQ(exitWindows.forceFlags(), 0);
    EXPECT_EQ(exitWindows.lastResult(), 0);
    EXPECT_TRUE(platform.calls.isEmpty());
}

// Each case makes one request and checks the single flag word it sent. Force adds 4 to the base
// word: ShutDown 1 becomes 5, PowerOff 8 becomes 12, and LogOff 0 becomes 4.
TEST_P(FlagWords, RequestSendsItsFlagOrForce) {
    const FlagCase &c = GetParam();
    RecordingExitPlatform platform;
    clsExitWindows exitWindows(platform);
    if (c.force) {
        exitWindows.setForce(true);
    }
    EXPECT_EQ(c.request(exitWindows), 0);
    ASSERT_EQ(platform.exitFlags.size(), 1u);
    EXPECT_EQ(platform.exitFlags.front(), c.expectedFlags);
}

INSTANTIATE_TEST_SUITE_P(
    AllRequests, FlagWords,
    testing::Values(FlagCase{"ShutDown", shutDown, false, 1}, FlagCase{"LogOff", logOff, false, 0},
                    FlagCase{"ReBoot", reBoot, false, 2}, FlagCase{"PowerOff", powerOff, false, 8},
                    FlagCase{"ShutDownForced", shutDown, true, 5},
                    FlagCase{"LogOffForced", logOff, true, 4},
                    FlagCase{"ReBootForced", reBoot, true, 6},
                    FlagCase{"PowerOffForced", powerOff, true, 12}),
    [](const testing::TestParamInfo<FlagCase> &info) { return std::string(info.param.name); });

// Setting force back to false must bring the force word back to 0, so the following ShutDown sends
// a plain 1 rather than 5.
TEST(ExitWindows, ForceWrittenBackToFalseClearsTheFlagWord) {
    RecordingExitPlatform platform;
    clsExitWindows exitWindows(platform);
    exitWindows.setForce(true);
    EXPECT_TRUE(exitWindows.force());
    EXPECT_EQ(exitWindows.forceFlags(), 4);
    exitWindows.setForce(false);
    EXPECT_FALSE(exitWindows.force());
    EXPECT_EQ(exitWindows.forceFlags(), 0);
    exitWindows.ShutDown();
    EXPECT_EQ(platform.exitFlags, std::vector<std::uint32_t>{1});
}

// Force is state kept on the object, not used up by one request: ShutDown then ReBoot send 1+4=5
// and 2+4=6.
TEST(ExitWindows, ForceKeepsItsValueAcrossRequests) {
    RecordingExitPlatform platform;
    clsExitWindows exitWindows(platform);
    exitWindows.setForce(true);
    exitWindows.ShutDown();
    exitWindows.ReBoot();
    EXPECT_EQ(platform.exitFlags, (std::vector<std::uint32_t>{5, 6}));
}

// On a platform id other than NT, no token or privilege call is made between the version query and
// ExitWindowsEx(flags,0).
TEST(ExitWindows, WithoutNtARequestMakesExactlyTwoCalls) {
    RecordingExitPlatform platform;
    platform.platformId = ExitPlatform::VER_PLATFORM_WIN32_WINDOWS;
    clsExitWindows exitWindows(platform);
    exitWindows.ShutDown();
    EXPECT_EQ(platform.calls, QStringList({QStringLiteral("GetVersionEx(size=148)"),
                                           QStringLiteral("ExitWindowsEx(1,0)")}));
}

// A version query that returns 0 is taken as not NT even though the platform id says NT, so the
// privilege steps are skipped.
TEST(ExitWindows, FailedVersionQueryCountsAsNotNt) {
    RecordingExitPlatform platform;
    platform.platformId = ExitPlatform::VER_PLATFORM_WIN32_NT;
    platform.versionResult = 0;
    clsExitWindows exitWindows(platform);
    exitWindows.ReBoot();
    EXPECT_EQ(platform.calls, QStringList({QStringLiteral("GetVersionEx(size=148)"),
                                           QStringLiteral("ExitWindowsEx(2,0)")}));
}

// The privilege steps are repeated in full before each of the five requests rather than done once.
// The expected words 4,5,5,6,12 follow the order of the requests with force on.
TEST(ExitWindows, OnNtThePrivilegeIsEnabledBeforeEveryRequest) {
    RecordingExitPlatform platform;
    platform.platformId = ExitPlatform::VER_PLATFORM_WIN32_NT;
    clsExitWindows exitWindows(platform);
    exitWindows.setForce(true);
    exitWindows.LogOff();
    exitWindows.ShutDown();
    exitWindows.ShutDown();
    exitWindows.ReBoot();
    exitWindows.PowerOff();

    QStringList expected;
    for (int flags : {4, 5, 5, 6, 12}) {
        expected << ntPrivilegeSteps << QStringLiteral("ExitWindowsEx(%1,0)").arg(flags);
    }
    EXPECT_EQ(platform.calls, expected);
}

// With open, lookup and adjust all failing, each later step still runs. AdjustTokenPrivileges then
// receives token 0, and CloseHandle is left out. The request still returns 0.
TEST(ExitWindows, OnNtEveryStepRunsWhenTheOneBeforeFailed) {
    RecordingExitPlatform platform;
    platform.platformId = ExitPlatform::VER_PLATFORM_WIN32_NT;
    platform.tokenResult = 0;
    platform.lookupResult = 0;
    platform.adjustResult = 0;
    clsExitWindows exitWindows(platform);
    EXPECT_EQ(exitWindows.ShutDown(), 0);
    // No token was opened, so there is nothing to close.
    EXPECT_EQ(platform.calls,
              QStringList(
                  {QStringLiteral("GetVersionEx(size=148)"), QStringLiteral("GetCurrentProcess"),
                   QStringLiteral("OpenProcessToken(-1,0x000f00ff)"),
                   QStringLiteral("LookupPrivilegeValue(null,SeShutdownPrivilege)"),
                   QStringLiteral("AdjustTokenPrivileges(0,0,count=1,luid=19,attr=2,0,null,null)"),
                   QStringLiteral("ExitWindowsEx(1,0)")}));
    // The failed privilege steps do not reach lastResult; here it holds the exit call's result.
    EXPECT_EQ(exitWindows.lastResult(), 1);
}

// lastResult comes from the exit call alone (42 here), even when AdjustTokenPrivileges failed, and
// no refusal text is set.
TEST(ExitWindows, LastResultHoldsTheExitRequestsResult) {
    RecordingExitPlatform platform;
    platform.platformId = ExitPlatform::VER_PLATFORM_WIN32_NT;
    platform.adjustResult = 0;
    platform.exitResult = {42, QString()};
    clsExitWindows exitWindows(platform);
    exitWindows.ReBoot();
    EXPECT_EQ(exitWindows.lastResult(), 42);
    EXPECT_TRUE(exitWindows.refusalReason().isEmpty());
}

// A refusal comes back as result 0 with an error text. Each request still returns 0, and the text
// is kept in refusalReason.
TEST(ExitWindows, EveryRequestReturnsZeroAlsoWhenRefused) {
    RecordingExitPlatform platform;
    platform.exitResult = {0, QStringLiteral("org.freedesktop.DBus.Error.AccessDenied: no")};
    clsExitWindows exitWindows(platform);
    for (const Request &request : {shutDown, logOff, reBoot, powerOff}) {
        EXPECT_EQ(request(exitWindows), 0);
        EXPECT_EQ(exitWindows.lastResult(), 0);
        EXPECT_EQ(exitWindows.refusalReason(),
                  QStringLiteral("org.freedesktop.DBus.Error.AccessDenied: no"));
    }
}

// refusalReason is replaced on each request, not accumulated, so a later accepted call with an
// empty text clears the earlier one.
TEST(ExitWindows, AnAcceptedRequestClearsAnEarlierRefusal) {
    RecordingExitPlatform platform;
    platform.exitResult = {0, QStringLiteral("blocked")};
    clsExitWindows exitWindows(platform);
    exitWindows.ShutDown();
    ASSERT_EQ(exitWindows.refusalReason(), QStringLiteral("blocked"));
    platform.exitResult = {1, QString()};
    exitWindows.ShutDown();
    EXPECT_EQ(exitWindows.lastResult(), 1);
    EXPECT_TRUE(exitWindows.refusalReason().isEmpty());
}
