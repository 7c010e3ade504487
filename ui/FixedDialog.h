// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

class QDialog;

// A dialog of fixed size and place in the flow of the program: a title bar
// with a close button and nothing to minimise or maximise it. What the close
// button (and Alt+F4) does is each dialog's own closeEvent: what Esc does.
namespace FixedDialog {

inline constexpr Qt::WindowFlags flags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Some window managers (openbox among them) offer to minimise any dialog
// whatever it asks for. A modal dialog minimised would leave the program
// waiting on a window nobody sees, so it comes back at once, without taking
// the keyboard.
void keepOnScreen(QDialog &dialog);

} // namespace FixedDialog
