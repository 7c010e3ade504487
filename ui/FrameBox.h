// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

// A frame as Zelk's windows are laid out for: its caption sits on the top
// line of the border rather than above it, so the controls placed just below
// the caption fall inside the border.
class FrameBox : public QGroupBox {
    Q_OBJECT
public:
    FrameBox(const QString &title, QWidget *parent);
};
