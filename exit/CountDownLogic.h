// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ExitWay.h"
#include "platform/session/SessionExit.h"

#include <QMetaObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class ExitJob;

// What the countdown dialog counts and decides, without the window: the
// seconds left, the way to end as the caller gave it, the action texts, the
// tick, and what happens when the count runs out.
class CountDownLogic {
public:
    static constexpr int toDoCount = 6;

    enum class Outcome {
        ExitRequested,     // the request is on its way: the answer comes later
        ExitAccepted,      // the system is ending the session: end the program at once
        SleepAccepted,     // the machine goes to sleep: close, and the program runs on
        SessionEnding,     // a session manager accepted: it closes the program with the session
        ExitRefused,       // the system said no: tell the user why, then close
        NoAnswer,          // no answer in time: say so, then close
        PretendNotice,     // mode 3: the test notice, then close
        InvalidModeNotice, // any other mode: the invalid-mode notice, then close
    };

    struct EndResult {
        Outcome outcome;
        QString refusalReason;        // for ExitRefused and NoAnswer, in the words of the bus
        platform::ExitOutcome answer; // the platform's whole answer, for a request
    };

    using Answered = std::function<void(const EndResult &)>;

    CountDownLogic();
    ~CountDownLogic();
    CountDownLogic(CountDownLogic &&) noexcept;
    CountDownLogic &operator=(CountDownLogic &&) noexcept;

    // The action texts for modes 1 to 5. With the message add-in, 1 and 2 come
    // from it and 3 stays empty, since the add-in has no text for it; 4 and 5
    // come from it where it has them, else they stay built in.
    void fillToDoText(bool msgFileLoaded, const QString &toDoShutdownText,
                      const QString &toDoRebootText,
                      const std::optional<QString> &toDoSuspendText = std::nullopt,
                      const std::optional<QString> &toDoHibernateText = std::nullopt);

    // The action text for mode 3, in place of the built-in one.
    void setPretendText(const QString &text) { m_toDoText[3] = text; }

    // Starts a count of val seconds that ends the way given. The count is
    // neither rounded nor range-checked.
    void start(double val, const ExitWay &way);

    // One second has passed: the count goes down by exactly 1, however late
    // the tick came. True when the count has run out (at or below 0).
    bool tick();

    // For a way that asks the platform (mode 1, 2, 4 or 5 exactly) sends the
    // request: then the result is ExitRequested, and answered gets each of
    // the system's answers later, on this thread, as long as this object
    // exists.
    EndResult end(platform::SessionExit &platform, Answered answered);

    // The request still pending, handed on to whoever waits for the rest of
    // its answer (a session that may still go on), no longer telling the
    // answered given to end(); the caller connects to its signals. Null when
    // there is none.
    std::unique_ptr<ExitJob> takeRequest();
    // Nobody waits for the request any more: no further step is taken for
    // it. One already sent cannot be called back.
    void abandonRequest();

    // What the last answer to a request means for whoever waits for it.
    static EndResult resultOf(const ExitJob &request);

    double countSec() const { return m_countSec; }
    const ExitWay &exitWay() const { return m_way; }
    double exitHow() const { return m_way.howToExit(); }
    bool exitForced() const { return m_way.forced(); }

    // countSec as shown: plain decimal, no leading blank.
    QString countText() const;
    QString toDoText(int index) const { return m_toDoText.at(index); }
    // The entry of toDoText for exitHow, empty when it has none.
    QString actionText() const;
    // The built-in action text for exitHow, whatever the add-in says; empty
    // for a mode that has none.
    QString builtInActionText() const;

    // The index of the action text for a mode (ExitWay::shownIndex): the
    // mode rounded to the nearest whole number, a half to the even one; none
    // outside 0 to 5, for infinity and NaN.
    static std::optional<int> toDoIndex(double how);

private:
    double m_countSec = 0;
    ExitWay m_way = ExitWay::fromHowToExit(0);
    std::array<QString, toDoCount> m_toDoText;
    // The request in flight; kept until the answer comes.
    std::unique_ptr<ExitJob> m_request;
    // What tells the answers to the caller of end().
    QMetaObject::Connection m_sessionEndTold;
    QMetaObject::Connection m_finishedTold;
};
