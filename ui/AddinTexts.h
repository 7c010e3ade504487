// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityConditionRow.h"
#include "core/ActivityTexts.h"
#include "exit/RefusalTexts.h"

class MessageAddin;

// The words that the layers below the windows put before people, from the
// message file where it gives them and built in otherwise: the readings
// and the status line (MainForm msg14 to msg18, msg23 and msg24, and each
// condition's words as its row in ActivityConditionRows numbers them), and
// the notices of a failed exit (section Notices).
namespace AddinTexts {

// A message of the file, or its built-in text.
QString text(const MessageAddin &addin, const ActivityConditionRow::Message &message);

ActivityTexts activityTexts(const MessageAddin &addin);
RefusalTexts refusalTexts(const MessageAddin &addin);

} // namespace AddinTexts
