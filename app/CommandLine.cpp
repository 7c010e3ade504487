// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "AppVersion.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

// Qt's own options for every GUI program, which QApplication takes out of
// the command line itself; a session manager restarts Zelk with -session.
const char *const qtOptionsWithValue[] = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
// Qt's options that take no value, registered hidden so that the parser accepts them instead of
// rejecting them as unknown, while help leaves them out.
const char *const qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Registers an option that the parser accepts but help does not list; an empty valueName makes it
// a flag, and a non-empty one makes it take a value, so "-platform xcb" consumes "xcb" instead of
// leaving it as a stray positional argument.
void addHidden(QCommandLineParser &parser, const QString &name, const QString &valueName) {
    QCommandLineOption option(name, QString(), valueName);
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

// The outcome for a command line that cannot be used: no window, exit status 2, and on standard
// error the reason prefixed with "zelk:" followed by the full usage.
CommandLine::Outcome wrongCommandLine(const QString &why) {
    CommandLine::Outcome outcome;
    outcome.run = false;
    outcome.exitStatus = CommandLine::usageError;
    outcome.standardError = QStringLiteral("zelk: %1\n").arg(why) + CommandLine::usage();
    return outcome;
}

// The outcome for --help and --version: no window, the default exit status 0, and the text on
// standard output only.
CommandLine::Outcome answer(const QString &text) {
    CommandLine::Outcome outcome;
    outcome.run = false;
    outcome.standardOutput = text;
    return outcome;
}

} // namespace

// The text that --help prints, also appended after the reason of every usage error.
QString CommandLine::usage() {
    return QStringLiteral(
        "Usage: zelk [--arm | --disarm | --status | --help | --version]\n"
        "Shows the processor usage in a small window. Once its reservation is\n"
        "armed and the machine has stayed idle for long enough, it counts down\n"
        "and then shuts the machine down, restarts it, or puts it to sleep.\n"
        "\n"
        "      --arm      arm the running Zelk's reservation (starts Zelk, armed,\n"
        "                 when none runs)\n"
        "      --disarm   disarm the running Zelk's reservation\n"
        "      --status   print the running Zelk's state, one key: value a line\n"
        "  -h, --help     show this help and exit\n"
        "  -v, --version  show the version and exit\n"
        "\n"
        "A second start in the same desktop session brings the running Zelk to\n"
        "the front. Where DISPLAY is set Zelk runs as an X11 client (through\n"
        "XWayland on a Wayland desktop); ZELK_QPA_PLATFORM=wayland or -platform\n"
        "wayland runs it natively, where its countdown can fall behind other\n"
        "windows. See zelk(1) for the files and settings.\n");
}

// The checks run in a fixed order: parse errors and stray arguments first, then help, then
// version, and only then the clash of remote options, so "zelk --help --arm --status" prints help
// instead of complaining about the clash.
CommandLine::Outcome CommandLine::parse(const QStringList &arguments) {
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform); -h and -v still work.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption arm(QStringLiteral("arm"), QString());
    const QCommandLineOption disarm(QStringLiteral("disarm"), QString());
    const QCommandLineOption status(QStringLiteral("status"), QString());
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(arm);
    parser.addOption(disarm);
    parser.addOption(status);
    for (const char *name : qtOptionsWithValue) {
        addHidden(parser, QLatin1String(name), QStringLiteral("value"));
    }
    for (const char *name : qtFlags) {
        addHidden(parser, QLatin1String(name), QString());
    }

    // Fails on an unknown option or on an option missing its value, such as -platform as the last
    // word.
    if (!parser.parse(arguments)) {
        return wrongCommandLine(parser.errorText());
    }
    // Only the first stray argument is named: "zelk foo bar" reports 'foo'.
    if (!parser.positionalArguments().isEmpty()) {
        return wrongCommandLine(QStringLiteral("unexpected argument '%1'.")
                                    .arg(parser.positionalArguments().constFirst()));
    }
    if (parser.isSet(help)) {
        return answer(usage());
    }
    if (parser.isSet(version)) {
        return answer(QStringLiteral("zelk %1\n").arg(QLatin1String(AppVersion::text)));
    }
    // Counts which of the three remote options are set; two or more, such as --arm --status, is a
    // usage error, while a repeated --arm counts once because isSet only answers yes or no.
    if (int(parser.isSet(arm)) + int(parser.isSet(disarm)) + int(parser.isSet(status)) > 1) {
        return wrongCommandLine(QStringLiteral("--arm, --disarm and --status go alone."));
    }
    // With none of the three set, remote stays None and run stays true, so Zelk simply opens its
    // window.
    Outcome outcome;
    if (parser.isSet(arm)) {
        outcome.remote = Remote::Arm;
    } else if (parser.isSet(disarm)) {
        outcome.remote = Remote::Disarm;
    } else if (parser.isSet(status)) {
        outcome.remote = Remote::Status;
    }
    return outcome;
}
