// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session/ExitProvider.h"

namespace platform {

// Maps a failed bus connection to an outcome: the connector's NoAnswer stays NoAnswer and every
// other failure becomes Refused, with the connector's detail as reason and the bus as provider.
ExitOutcome ExitProvider::unconnected(const BusConnector::Result &result, const QString &bus) {
    ExitOutcome outcome;
    outcome.kind = result.kind == BusConnector::Result::Kind::NoAnswer ? ExitOutcome::Kind::NoAnswer
                                                                       : ExitOutcome::Kind::Refused;
    outcome.reason = result.detail;
    outcome.provider = bus;
    return outcome;
}

} // namespace platform
