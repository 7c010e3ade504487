// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrameBox.h"

namespace {

// Half the caption's height down, in the font's own units, so it scales
// with the font.
const QString frameStyle = QStringLiteral(
    "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
    " left: 6px; padding: 0px 2px; }");

} // namespace

FrameBox::FrameBox(const QString &title, QWidget *parent) : QGroupBox(title, parent) {
    setStyleSheet(frameStyle);
}
