// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of Zelk: help, the version, or, for the Zelk
// that runs in the session, to arm, to disarm or to tell its state. The
// options Qt takes for any program (-platform,
// -display, -style, -session, ...) pass through to it. The answer is worked
// out before any window system is reached, so --help and --version work
// without a display.
class CommandLine {
public:
    // What is asked of the running Zelk.
    enum class Remote { None, Arm, Disarm, Status };

    struct Outcome {
        Remote remote = Remote::None;
        // Whether the program goes on to open its window; otherwise it ends at
        // once with exitStatus after printing the two texts.
        bool run = true;
        int exitStatus = 0;
        QString standardOutput;
        QString standardError;
    };

    // Exit status for a command line Zelk does not understand, as getopt
    // programs use.
    static constexpr int usageError = 2;

    // arguments: the whole command line, the program's name first.
    static Outcome parse(const QStringList &arguments);

    static QString usage();
};
