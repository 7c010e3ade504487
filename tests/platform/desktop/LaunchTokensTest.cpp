// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/LaunchTokens.h"

#include "QtGTestPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using platform::LaunchTokens;

namespace {

// An empty taken means the value must be rejected, which leaves both fields of the result empty.
struct TokenCase {
    const char *name;
    QVariant value;
    QString taken; // empty: left out
};

class PlatformDataCases : public testing::TestWithParam<TokenCase> {};

} // namespace

// Tokens as KWin, GNOME Shell and X11 launchers make them pass; anything that
// is no plausible token, which would go into the environment, does not.
TEST_P(PlatformDataCases, TakesOnlyPlausibleTokens) {
    const TokenCase &c = GetParam();
    // The same value goes under both keys, so one row checks the activation token and the startup
    // id against the same rules.
    const LaunchTokens tokens = LaunchTokens::fromPlatformData(
        {{u"activation-token"_s, c.value}, {u"desktop-startup-id"_s, c.value}});
    EXPECT_EQ(tokens.activationToken, c.taken);
    EXPECT_EQ(tokens.startupId, c.taken);
}

// Bytes shows that only a QString value counts, even when its content would be a plausible token.
// LongestPlausible and Overlong pin the limit to exactly maximumLength characters.
INSTANTIATE_TEST_SUITE_P(
    LaunchTokens, PlatformDataCases,
    testing::Values(TokenCase{"KWin", u"kwin-3"_s, u"kwin-3"_s},
                    TokenCase{"GnomeShell", u"gnome-shell/Zelk/2290-1-host_TIME63470"_s,
                              u"gnome-shell/Zelk/2290-1-host_TIME63470"_s},
                    TokenCase{"X11StartupId", u"xterm-1234-host-0_TIME5678"_s,
                              u"xterm-1234-host-0_TIME5678"_s},
                    TokenCase{"Empty", u""_s, {}}, TokenCase{"NotText", QVariant(42), {}},
                    TokenCase{"Bytes", QVariant(QByteArray("kwin-3")), {}},
                    TokenCase{"WithANewline", u"kwin-3\nLD_PRELOAD=x"_s, {}},
                    TokenCase{"WithABlank", u"kwin 3"_s, {}},
                    TokenCase{"NotAscii", u"ゼルク"_s, {}},
                    TokenCase{"LongestPlausible", QString(LaunchTokens::maximumLength, u'a'),
                              QString(LaunchTokens::maximumLength, u'a')},
                    TokenCase{"Overlong", QString(LaunchTokens::maximumLength + 1, u'a'), {}}),
    [](const testing::TestParamInfo<TokenCase> &info) { return info.param.name; });

TEST(LaunchTokens, PlatformDataNamesWhatThereIs) {
    // A default LaunchTokens yields an empty map, and an empty startupId is left out rather than
    // passed as an empty string.
    EXPECT_EQ(LaunchTokens{}.platformData(), QVariantMap());
    EXPECT_EQ((LaunchTokens{u"kwin-3"_s, {}}.platformData()),
              QVariantMap({{u"activation-token"_s, u"kwin-3"_s}}));
    const LaunchTokens both{u"kwin-3"_s, u"xterm-1-host-0_TIME9"_s};
    // Converting to platform data and back must keep both tokens unchanged.
    const LaunchTokens passed = LaunchTokens::fromPlatformData(both.platformData());
    EXPECT_EQ(passed.activationToken, both.activationToken);
    EXPECT_EQ(passed.startupId, both.startupId);
}

TEST(LaunchTokens, ReadFromTheEnvironment) {
    qputenv("XDG_ACTIVATION_TOKEN", "kwin-7");
    // The blank makes this value implausible, so fromEnvironment applies the same check: it leaves
    // startupId empty while keeping the activation token.
    qputenv("DESKTOP_STARTUP_ID", "bad id");
    const LaunchTokens tokens = LaunchTokens::fromEnvironment();
    // Both variables are unset right after reading, so no later test in this process sees them.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
    EXPECT_EQ(tokens.activationToken, u"kwin-7"_s);
    EXPECT_TRUE(tokens.startupId.isEmpty());
}
