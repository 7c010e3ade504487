// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ExitMode.h"
#include "platform/session/SessionExit.h"

#include <optional>

// How a countdown ends: the stored HowToExit read as a mode, forced or not.
// The number is kept as it was stored, since an odd one (a hand-edited
// zelk.ini) still shows the words of the nearest mode and is named in the
// log as it is, while only an exact mode ever ends anything.
class ExitWay {
public:
    ExitWay() = default;

    // The one place a stored number becomes a way to end.
    static ExitWay fromHowToExit(double howToExit, bool forced = false);
    static ExitWay of(ExitMode mode, bool forced = false);

    // The mode for a stored 1 to 5 exactly; none for any other number,
    // which ends the countdown with the invalid-mode notice.
    std::optional<ExitMode> mode() const;
    // Whose words show for the number: it rounded to the nearest whole, a
    // half to the even one, so that 1.4 shows the shutdown's words though it
    // is no shutdown. None outside 1 to 5, for infinity and NaN.
    std::optional<ExitMode> shownMode() const;
    // The number rounded as for shownMode, within 0 to 5 (0 stands for no
    // mode and has no words); none outside, for infinity and NaN.
    std::optional<int> shownIndex() const;

    double howToExit() const { return m_howToExit; }
    bool forced() const { return m_forced; }
    bool isPretend() const { return mode() == ExitMode::Pretend; }
    // Whether the machine sleeps rather than the session ending: the program
    // goes on after it.
    bool isSleep() const;

    // The way a countdown from the run-now menu ends when chosen is picked
    // there: chosen, not forced; in the test mode, Pretend, so that nothing
    // is switched off while the user tries Zelk out.
    ExitWay runNow(ExitMode chosen) const;

    // What the platform is asked for: none for Pretend and an invalid mode.
    // A shutdown powers the machine off too: Linux has no "halted but still
    // powered" state worth asking for.
    std::optional<platform::ExitRequest> request() const;

private:
    double m_howToExit = exitModeValue(ExitMode::ShutDown);
    bool m_forced = false;
};
