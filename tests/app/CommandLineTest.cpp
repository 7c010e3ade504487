// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "QtGTestPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row of the table: the words after the program's name, whether the program should go on to
// start, the exit status it should end with, and what it should write on each stream.
struct CommandLineCase {
    const char *name;
    QStringList arguments;
    bool run;
    int exitStatus;
    QString standardOutput; // exact; "usage" stands for CommandLine::usage()
    QString errorStart;     // the start of standard error
};

// Each row of the table below becomes one run of AnswersOrRuns, named by its name field.
class CommandLineCases : public testing::TestWithParam<CommandLineCase> {};

} // namespace

// Puts "zelk" in front of the row's words because parse takes the whole command line, program name
// included, and reads the options only after it.
TEST_P(CommandLineCases, AnswersOrRuns) {
    const CommandLineCase &c = GetParam();
    const CommandLine::Outcome outcome = CommandLine::parse(QStringList{u"zelk"_s} + c.arguments);
    EXPECT_EQ(outcome.run, c.run);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    // The placeholder is resolved at run time, so the rows follow any change to the usage text
    // without repeating it.
    const QString expectedOutput =
        c.standardOutput == QLatin1String("usage") ? CommandLine::usage() : c.standardOutput;
    EXPECT_EQ(outcome.standardOutput, expectedOutput);
    // An empty errorStart means nothing at all may reach standard error, not just an error that
    // starts with nothing.
    if (c.errorStart.isEmpty()) {
        EXPECT_TRUE(outcome.standardError.isEmpty()) << qPrintable(outcome.standardError);
    } else {
        EXPECT_TRUE(outcome.standardError.startsWith(c.errorStart))
            << qPrintable(outcome.standardError);
        // A wrong command line is followed by the usage, on standard error.
        EXPECT_TRUE(outcome.standardError.endsWith(CommandLine::usage()));
    }
}

// Some rows settle an order. Given both --version and --help, the help is answered. An unknown
// option beside --help still fails with status 2 and no standard output. Qt's own options, such as
// -platform, -session and -style with their values, leave run true and are not refused. A lone
// -display, which wants a value, is refused.
INSTANTIATE_TEST_SUITE_P(
    Zelk, CommandLineCases,
    testing::Values(
        CommandLineCase{"Nothing", {}, true, 0, u""_s, u""_s},
        CommandLineCase{"Help", {u"--help"_s}, false, 0, u"usage"_s, u""_s},
        CommandLineCase{"ShortHelp", {u"-h"_s}, false, 0, u"usage"_s, u""_s},
        CommandLineCase{"Version", {u"--version"_s}, false, 0, u"zelk 0.5.6\n"_s, u""_s},
        CommandLineCase{"ShortVersion", {u"-v"_s}, false, 0, u"zelk 0.5.6\n"_s, u""_s},
        CommandLineCase{
            "HelpBeforeVersion", {u"--version"_s, u"--help"_s}, false, 0, u"usage"_s, u""_s},
        CommandLineCase{"UnknownOption",
                        {u"--frobnicate"_s},
                        false,
                        2,
                        u""_s,
                        u"zelk: Unknown option 'frobnicate'."_s},
        CommandLineCase{
            "UnknownShortOption", {u"-x"_s}, false, 2, u""_s, u"zelk: Unknown option 'x'."_s},
        CommandLineCase{"UnknownBesideHelp",
                        {u"--help"_s, u"--frobnicate"_s},
                        false,
                        2,
                        u""_s,
                        u"zelk: Unknown option"_s},
        CommandLineCase{
            "ValueForAFlag", {u"--version=1"_s}, false, 2, u""_s, u"zelk: Unexpected value"_s},
        CommandLineCase{"Argument",
                        {u"file.txt"_s},
                        false,
                        2,
                        u""_s,
                        u"zelk: unexpected argument 'file.txt'."_s},
        // Qt's own options go through to QApplication.
        CommandLineCase{"QtPlatform", {u"-platform"_s, u"offscreen"_s}, true, 0, u""_s, u""_s},
        CommandLineCase{"QtPlatformDoubleDash", {u"--platform=xcb"_s}, true, 0, u""_s, u""_s},
        CommandLineCase{"SessionRestart", {u"-session"_s, u"10abc_1_2"_s}, true, 0, u""_s, u""_s},
        CommandLineCase{
            "QtFlagAndValue", {u"-reverse"_s, u"-style"_s, u"Fusion"_s}, true, 0, u""_s, u""_s},
        CommandLineCase{"QtOptionWithoutValue",
                        {u"-display"_s},
                        false,
                        2,
                        u""_s,
                        u"zelk: Missing value after '-display'."_s}),
    [](const testing::TestParamInfo<CommandLineCase> &info) {
        // Each name must be unique and made only of letters, digits and underscores, or gtest
        // refuses the suite.
        return std::string(info.param.name);
    });

// The usage must begin with the program's name, and every line of it that starts with a dash is
// one of Zelk's five options.
TEST(CommandLineUsage, ListsOnlyZelksOwnOptions) {
    const QString usage = CommandLine::usage();
    EXPECT_TRUE(usage.startsWith(QLatin1String("Usage: zelk")));
    EXPECT_TRUE(usage.contains(QLatin1String("--help")));
    EXPECT_TRUE(usage.contains(QLatin1String("--version")));
    // Qt's options (-platform, -style, ...) are no option lines of Zelk's,
    // though the text may name -platform where it tells how to run natively.
    for (const QString &line : usage.split(u'\n')) {
        // Lines are trimmed, so an indented option line counts too and a line that only mentions a
        // dash in its middle is let through.
        if (line.trimmed().startsWith(u'-')) {
            EXPECT_TRUE(line.trimmed().startsWith(QLatin1String("-h, --help")) ||
                        line.trimmed().startsWith(QLatin1String("-v, --version")) ||
                        line.trimmed().startsWith(QLatin1String("--arm")) ||
                        line.trimmed().startsWith(QLatin1String("--disarm")) ||
                        line.trimmed().startsWith(QLatin1String("--status")))
                << qPrintable(line);
        }
    }
}

TEST(CommandLine, EachRemoteOptionAsksTheRunningZelkAndTheyGoAlone) {
    using Remote = CommandLine::Remote;
    // Each remote option with the request it should give; the program still runs (run is true), so
    // that the request can be made.
    const std::pair<QString, Remote> options[] = {{u"--arm"_s, Remote::Arm},
                                                  {u"--disarm"_s, Remote::Disarm},
                                                  {u"--status"_s, Remote::Status}};
    for (const auto &[option, remote] : options) {
        const CommandLine::Outcome outcome = CommandLine::parse({u"zelk"_s, option});
        EXPECT_TRUE(outcome.run) << qPrintable(option);
        EXPECT_EQ(outcome.remote, remote) << qPrintable(option);
    }
    // With no remote option, no request is made.
    EXPECT_EQ(CommandLine::parse({u"zelk"_s}).remote, Remote::None);
    // Two remote options together are a wrong command line: the program does not run and ends with
    // the usage error status.
    const CommandLine::Outcome both = CommandLine::parse({u"zelk"_s, u"--arm"_s, u"--status"_s});
    EXPECT_FALSE(both.run);
    EXPECT_EQ(both.exitStatus, CommandLine::usageError);
}
