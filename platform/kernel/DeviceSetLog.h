// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>
#include <string>
#include <vector>

namespace platform {

// Tells the system log (and standard error) which devices (network interfaces, disks, processors)
// came or went between two readings, once: a device that keeps coming and going is named the first
// time, not at every reading while it flaps, and again only after a reading in which nothing
// changed.
class DeviceSetLog {
public:
    // what: the reading's name in the log ("network"); noun: the word put
    // before the names ("device"), or nothing.
    DeviceSetLog(std::string what, std::string noun);

    // The devices of this reading are those of the one before.
    void steady() { m_told.clear(); }
    // Some came or went: this reading is not counted.
    void changed(const std::vector<std::string> &appeared,
                 const std::vector<std::string> &wentAway);

private:
    // The line that tells of such a change.
    std::string lineFor(const std::vector<std::string> &appeared,
                        const std::vector<std::string> &wentAway) const;

    std::string m_what;
    std::string m_noun;
    std::set<std::string> m_told;
};

} // namespace platform
