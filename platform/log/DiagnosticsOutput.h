// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Where Zelk's own diagnostics (the logging categories named zelk.*) end up:
// one bare line each on standard error, in the user's character set, the
// lines users and scripts already know. Messages of Qt's own categories keep
// Qt's format. Installed once, on the thread that runs the event loop.
namespace DiagnosticsOutput {

void install();

} // namespace DiagnosticsOutput

} // namespace platform
