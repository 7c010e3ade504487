#include "app/CommandLine.h"

#include "QtGTestPrinters.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
    const char *name;
    QStringList arguments;
    bool run;
    int exitStatus;
    QString standardOutput; // exact; "usage" stands for CommandLine::usage()
    QString errorStart;     // the start of standard error
};

class CommandLineCases : public testing::TestWithParam<CommandLineCase> {};

} // namespace

TEST_P(CommandLineCases, AnswersOrRuns) {
    const CommandLineCase &c = GetParam();
    const CommandLine::Outcome outcome = CommandLine::parse(QStringList{"zelk"} + c.arguments);
    EXPECT_EQ(outcome.run, c.run);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    const QString expectedOutput =
        c.standardOutput == QLatin1String("usage") ? CommandLine::usage() : c.standardOutput;
    EXPECT_EQ(outcome.standardOutput, expectedOutput);
    if (c.errorStart.isEmpty()) {
        EXPECT_TRUE(outcome.standardError.isEmpty()) << qPrintable(outcome.standardError);
    } else {
        EXPECT_TRUE(outcome.standardError.startsWith(c.errorStart))
            << qPrintable(outcome.standardError);
        // A wrong command line is followed by the usage, on standard error.
        EXPECT_TRUE(outcome.standardError.endsWith(CommandLine::usage()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zelk, CommandLineCases,
    testing::Values(
        CommandLineCase{"Nothing", {}, true, 0, "", ""},
        CommandLineCase{"Help", {"--help"}, false, 0, "usage", ""},
        CommandLineCase{"ShortHelp", {"-h"}, false, 0, "usage", ""},
        CommandLineCase{"Version", {"--version"}, false, 0, "zelk 0.5.6\n", ""},
        CommandLineCase{"ShortVersion", {"-v"}, false, 0, "zelk 0.5.6\n", ""},
        CommandLineCase{"HelpBeforeVersion", {"--version", "--help"}, false, 0, "usage", ""},
        CommandLineCase{
            "UnknownOption", {"--frobnicate"}, false, 2, "", "zelk: Unknown option 'frobnicate'."},
        CommandLineCase{"UnknownShortOption", {"-x"}, false, 2, "", "zelk: Unknown option 'x'."},
        CommandLineCase{
            "UnknownBesideHelp", {"--help", "--frobnicate"}, false, 2, "", "zelk: Unknown option"},
        CommandLineCase{"ValueForAFlag", {"--version=1"}, false, 2, "", "zelk: Unexpected value"},
        CommandLineCase{
            "Argument", {"file.txt"}, false, 2, "", "zelk: unexpected argument 'file.txt'."},
        // Qt's own options go through to QApplication.
        CommandLineCase{"QtPlatform", {"-platform", "offscreen"}, true, 0, "", ""},
        CommandLineCase{"QtPlatformDoubleDash", {"--platform=xcb"}, true, 0, "", ""},
        CommandLineCase{"SessionRestart", {"-session", "10abc_1_2"}, true, 0, "", ""},
        CommandLineCase{"QtFlagAndValue", {"-reverse", "-style", "Fusion"}, true, 0, "", ""},
        CommandLineCase{"QtOptionWithoutValue",
                        {"-display"},
                        false,
                        2,
                        "",
                        "zelk: Missing value after '-display'."}),
    [](const testing::TestParamInfo<CommandLineCase> &info) {
        return std::string(info.param.name);
    });

TEST(CommandLineUsage, ListsOnlyZelksOwnOptions) {
    const QString usage = CommandLine::usage();
    EXPECT_TRUE(usage.startsWith(QLatin1String("Usage: zelk")));
    EXPECT_TRUE(usage.contains(QLatin1String("--help")));
    EXPECT_TRUE(usage.contains(QLatin1String("--version")));
    EXPECT_FALSE(usage.contains(QLatin1String("platform")));
}
