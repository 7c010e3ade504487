#pragma once

#include <QString>

namespace platform {

// One line on standard error, for failures that must not interrupt the user
// but should not go unnoticed either.
void reportError(const QString &line);

} // namespace platform
