// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ExitWay.h"

#include <cmath>

using platform::ExitAction;
using platform::ExitRequest;

namespace {

// The highest stored mode number; mode() tries 1 up to it and shownIndex() accepts 0 up to it.
constexpr int lastMode = static_cast<int>(ExitMode::Hibernate);

double roundHalfToEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5) {
        return below;
    }
    if (fraction > 0.5) {
        return below + 1;
    }
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

} // namespace

// Keeps the number unchecked; mode, shownMode and request judge it when asked.
ExitWay ExitWay::fromHowToExit(double howToExit, bool forced) {
    ExitWay way;
    way.m_howToExit = howToExit;
    way.m_forced = forced;
    return way;
}

ExitWay ExitWay::of(ExitMode mode, bool forced) {
    return fromHowToExit(exitModeValue(mode), forced);
}

// Compared unrounded: 1.4 is no shutdown.
std::optional<ExitMode> ExitWay::mode() const {
    // A NaN equals no value, so it gives no mode.
    for (int value = 1; value <= lastMode; ++value) {
        if (m_howToExit == value) {
            return static_cast<ExitMode>(value);
        }
    }
    return std::nullopt;
}

std::optional<int> ExitWay::shownIndex() const {
    if (!std::isfinite(m_howToExit)) {
        return std::nullopt;
    }
    // 4.5 rounds to 4 and shows Suspend; 5.5 rounds to 6 and falls outside.
    const double rounded = roundHalfToEven(m_howToExit);
    if (rounded < 0 || rounded > lastMode) {
        return std::nullopt;
    }
    return static_cast<int>(rounded);
}

std::optional<ExitMode> ExitWay::shownMode() const {
    const std::optional<int> index = shownIndex();
    // 0 is inside the index range but names no mode, so 0.3 shows no words.
    if (!index || *index == 0) {
        return std::nullopt;
    }
    return static_cast<ExitMode>(*index);
}

bool ExitWay::isSleep() const {
    const std::optional<ExitMode> exact = mode();
    return exact == ExitMode::Suspend || exact == ExitMode::Hibernate;
}

// Only the test mode is kept from this way, and forced is dropped.
ExitWay ExitWay::runNow(ExitMode chosen) const {
    return of(isPretend() ? ExitMode::Pretend : chosen);
}

std::optional<ExitRequest> ExitWay::request() const {
    const std::optional<ExitMode> exact = mode();
    if (!exact) {
        return std::nullopt;
    }
    switch (*exact) {
    case ExitMode::ShutDown:
        return ExitRequest{ExitAction::PowerOff, m_forced};
    case ExitMode::Restart:
        return ExitRequest{ExitAction::Reboot, m_forced};
    case ExitMode::Suspend:
        return ExitRequest{ExitAction::Suspend, m_forced};
    case ExitMode::Hibernate:
        return ExitRequest{ExitAction::Hibernate, m_forced};
    // Pretend gives no request, just like an invalid number.
    case ExitMode::Pretend:
        break;
    }
    return std::nullopt;
}
