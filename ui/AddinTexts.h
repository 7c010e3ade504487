// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityTexts.h"
#include "exit/RefusalTexts.h"

class MessageAddin;

// The words that the layers below the windows put before people, from the
// message file where it gives them and built in otherwise: the readings
// and the status line (MainForm msg14 to msg30), and the notices of a failed
// exit (section Notices).
namespace AddinTexts {

ActivityTexts activityTexts(const MessageAddin &addin);
RefusalTexts refusalTexts(const MessageAddin &addin);

} // namespace AddinTexts
