// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A window whose captions the message add-in can replace. The message number
// is the one of the message file's section for that window ("msg1" is 1); the
// version dialog's add-in line is number 1 of window 4.
class CaptionTarget {
public:
    virtual ~CaptionTarget() = default;
    virtual void applyCaption(int messageNumber, const QString &text) = 0;
};
