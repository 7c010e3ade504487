// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace platform {

// What the platform layer has to tell: failures it works around and the
// exit requests it makes.
Q_DECLARE_LOGGING_CATEGORY(platformLog)

} // namespace platform
