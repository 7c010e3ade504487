#pragma once

#include <QLoggingCategory>

// Add-in files that are there but cannot be used.
Q_DECLARE_LOGGING_CATEGORY(addinLog)
