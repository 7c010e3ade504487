// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

namespace platform {

// A notice on the desktop beside a window: a second way to reach a person who
// may not be looking at the window, with one action that answers it.
class DesktopNotice {
public:
    struct Content {
        QString title;
        QString text;
        QString actionLabel;
    };

    virtual ~DesktopNotice() = default;

    // Puts the notice up without waiting for the desktop: where nobody shows
    // notices, or nobody answers in time, nothing happens. onAction runs on
    // the calling thread when the person picks the action, at most once, and
    // never after withdraw().
    virtual void show(const Content &content, std::function<void()> onAction) = 0;

    // Changes the text of the notice that is up, or on its way, in place; the
    // action stays. Does nothing when no notice is wanted.
    virtual void update(const QString &text) = 0;

    // Takes the notice down, also one whose showing is still under way. Does
    // nothing when no notice is up.
    virtual void withdraw() = 0;
};

} // namespace platform
