// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/DeviceSetLog.h"

#include "platform/log/SystemLog.h"

#include <QString>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Puts a comma and a blank between names, so {"sda", "sdb"} gives "sda, sdb". No names give an
// empty string.
std::string joined(const std::vector<std::string> &names) {
    std::string text;
    for (const std::string &name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

} // namespace

DeviceSetLog::DeviceSetLog(std::string what, std::string noun)
    : m_what(std::move(what)), m_noun(std::move(noun)) {
}

void DeviceSetLog::changed(const std::vector<std::string> &appeared,
                           const std::vector<std::string> &wentAway) {
    const auto told = [this](const std::string &name) { return m_told.count(name) != 0; };
    // Stays silent when every name was already told since the last steady(). With both lists empty
    // this holds too, so nothing is logged. A flapping eth1 is named once, and not again until a
    // steady reading clears m_told.
    if (std::all_of(appeared.begin(), appeared.end(), told) &&
        std::all_of(wentAway.begin(), wentAway.end(), told)) {
        return;
    }
    m_told.insert(appeared.begin(), appeared.end());
    m_told.insert(wentAway.begin(), wentAway.end());
    logNotice(QString::fromStdString(lineFor(appeared, wentAway)));
}

std::string DeviceSetLog::lineFor(const std::vector<std::string> &appeared,
                                  const std::vector<std::string> &wentAway) const {
    // With what "network", noun "device" and eth1 appeared, the line is "network: device eth1
    // appeared; this reading is not counted". An empty noun drops the word and its blank.
    std::string line = m_what + ": " + (m_noun.empty() ? "" : m_noun + " ");
    if (!appeared.empty()) {
        line += joined(appeared) + " appeared";
    }
    if (!wentAway.empty()) {
        line += (appeared.empty() ? "" : ", ") + joined(wentAway) + " went away";
    }
    return line + "; this reading is not counted";
}

} // namespace platform
