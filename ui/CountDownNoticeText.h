// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The text of the desktop notice that goes with a countdown. It says what the
// window says, and is made anew at every tick, so that it stays true as the
// count goes down. Where the window names no action (in test mode the message
// add-in has no text for it), the built-in action text stands in: the notice
// is read away from the window and must not leave out what the count ends in.
class CountDownNoticeText {
public:
    // The labels of the window's sentence, in their order.
    struct Sentence {
        QString before; // "あと"
        QString count;
        QString between; // "秒で"
        QString action;
        QString after; // "します"
    };

    static QString compose(const Sentence &sentence, const QString &builtInAction);
};
