// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace platform {

// Whether the screen is blanked or locked, so that nobody sees a window on
// it, told as it changes. What cannot tell says it is not: a window that
// repaints unseen costs a little, one that stops showing what it should
// misleads.
class ScreenBlanking : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isBlanked() const = 0;

Q_SIGNALS:
    void blankedChanged(bool blanked);
};

} // namespace platform
