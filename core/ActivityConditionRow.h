// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <memory>

class ActivityCondition;

// Everything the program says and keeps about one activity condition besides
// its reading: the rows of ActivityConditionRows::all(). The settings file,
// the setup dialog, the message file, the status line and the bus interface
// all take what they need of a condition from its row.
struct ActivityConditionRow {
    enum class Kind {
        Figure,    // always read, gives the usage figure; no setting of its own here
        Threshold, // a number box; 0 or less turns it off
        Switch,    // a check box; 0 turns it off, stored as 0 or 1
    };

    // A text of the message file, by section ("SetupForm", "MainForm") and
    // number (msg<number>), with the built-in Japanese for a file that lacks
    // it. Number 0: the text has no key, and is always the built-in one.
    struct Message {
        QString section{};
        int number = 0;
        QString builtIn{};
    };

    // The condition's name: in the system log ("network 2.1 MB/s") and in the
    // bus interface's holding list. Its ActivityCondition::name().
    QString name{};
    Kind kind = Kind::Switch;

    // Its setting in zelk.ini, with the default for a file that lacks it and
    // the range a value must lie in to be used; none for the figure.
    QString section{};
    QString key{};
    double defaultValue = 0;
    int from = 0;
    int to = 1;

    // Its row in the setup dialog's activity group: the object name of the
    // number box or check box, its caption, and for a number box its unit.
    QString control{};
    Message caption{};
    Message unit{};

    // Its words for people ([MainForm]): what it says when it holds the
    // count (%1 the value, as the condition fills it in), and when it cannot
    // be read; unknown.number is 0 when it has no words of its own for that.
    Message holds{};
    Message unknown{};

    // The condition, reading this machine. Called on the window's thread once
    // the application is up.
    std::function<std::unique_ptr<ActivityCondition>()> make{};

    bool hasSetting() const { return kind != Kind::Figure; }
};
