// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/DeviceCounters.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// The names of `reading` that `other` lacks.
std::vector<std::string> namesMissingFrom(const DeviceCounters::Reading &reading,
                                          const DeviceCounters::Reading &other) {
    std::vector<std::string> names;
    for (const DeviceCounters::Device &device : reading) {
        const auto sameName = [&device](const DeviceCounters::Device &otherDevice) {
            return otherDevice.name == device.name;
        };
        if (std::none_of(other.begin(), other.end(), sameName)) {
            names.push_back(device.name);
        }
    }
    return names;
}

} // namespace

DeviceCounters::DeviceCounters(std::string what, std::string noun)
    : m_log(std::move(what), std::move(noun)) {
}

DeviceCounters::Reading &DeviceCounters::next() {
    m_now.clear();
    return m_now;
}

std::optional<Traffic> DeviceCounters::compare(std::chrono::steady_clock::time_point now) {
    std::optional<Traffic> traffic;
    if (m_havePrevious) {
        if (const std::optional<std::uint64_t> bytes = bytesBetween(m_previous, m_now)) {
            m_log.steady();
            traffic = Traffic{*bytes, now - m_previousTime};
        } else {
            logChange();
        }
    }
    std::swap(m_previous, m_now);
    m_previousTime = now;
    m_havePrevious = true;
    return traffic;
}

// Called when no traffic could be told, which is rare: either the devices
// changed, or a counter went back.
void DeviceCounters::logChange() {
    const std::vector<std::string> appeared = namesMissingFrom(m_now, m_previous);
    const std::vector<std::string> wentAway = namesMissingFrom(m_previous, m_now);
    if (appeared.empty() && wentAway.empty()) {
        m_log.steady();
    } else {
        m_log.changed(appeared, wentAway);
    }
}

// Both readings list the devices in the kernel's order, so a device is looked
// for from where the last one was found: one pass when nothing changed.
std::optional<std::uint64_t> DeviceCounters::bytesBetween(const Reading &before,
                                                          const Reading &after) {
    if (before.size() != after.size()) {
        return std::nullopt;
    }
    std::uint64_t moved = 0;
    std::size_t hint = 0;
    for (const Device &device : after) {
        const auto matches = [&device](const Device &old) { return old.name == device.name; };
        auto found =
            std::find_if(before.begin() + static_cast<std::ptrdiff_t>(hint), before.end(), matches);
        if (found == before.end()) {
            found = std::find_if(before.begin(), before.end(), matches);
        }
        if (found == before.end()) {
            return std::nullopt; // new since the last reading
        }
        hint = static_cast<std::size_t>(found - before.begin()) + 1;
        if (device.bytes < found->bytes ||
            __builtin_add_overflow(moved, device.bytes - found->bytes, &moved)) {
            return std::nullopt;
        }
    }
    return moved;
}

} // namespace platform
