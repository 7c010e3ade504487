// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlatformChoice.h"

#include "QtGTestPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct PlatformCase {
    const char *name;
    QStringList arguments; // after the program's name
    PlatformChoice::Environment environment;
    std::optional<QString> qtPlatform;
};

class PlatformCases : public testing::TestWithParam<PlatformCase> {};

} // namespace

TEST_P(PlatformCases, SetsQtsPlatform) {
    const PlatformCase &c = GetParam();
    EXPECT_EQ(PlatformChoice::qtPlatformFor(QStringList{u"zelk"_s} + c.arguments, c.environment),
              c.qtPlatform);
}

// The environment does not hold QT_QPA_PLATFORM: whatever it says, the answer
// is the same, and a nothing leaves it in force.
INSTANTIATE_TEST_SUITE_P(
    PlatformChoice, PlatformCases,
    testing::Values(
        PlatformCase{"XServerAtHand", {}, {u":0"_s, {}}, u"xcb"_s},
        PlatformCase{"NoXServerLeavesQtsChoice", {}, {{}, {}}, std::nullopt},
        PlatformCase{"ZelksOwnVariable", {}, {u":0"_s, u"wayland"_s}, u"wayland"_s},
        PlatformCase{"ZelksOwnVariableWithoutX", {}, {{}, u"offscreen"_s}, u"offscreen"_s},
        PlatformCase{"PlatformOption", {u"-platform"_s, u"wayland"_s}, {u":0"_s, {}}, std::nullopt},
        PlatformCase{"DoubleDashPlatformOption",
                     {u"--platform"_s, u"wayland"_s},
                     {u":0"_s, u"xcb"_s},
                     std::nullopt},
        // Qt reads no platform from a lone -platform, so neither does Zelk.
        PlatformCase{"PlatformOptionWithoutValue", {u"-platform"_s}, {u":0"_s, {}}, u"xcb"_s}),
    [](const testing::TestParamInfo<PlatformCase> &info) { return info.param.name; });
