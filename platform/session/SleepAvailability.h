// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

namespace platform {

// Whether the machine may be suspended or hibernated now, as the system says.
// Asking never blocks: refresh() sends the questions and changed() tells when
// an answer has come; until then, and when none comes, the last answer stands
// (at first: no answer, which counts as not available).
class SleepAvailability : public QObject {
    Q_OBJECT
public:
    // logind's words: "yes", "no", "challenge" (allowed after asking for a
    // password), "na" (the hardware or the kernel cannot); empty for no
    // answer.
    struct Answer {
        QString canSuspend;
        QString canHibernate;
        bool operator==(const Answer &) const = default;
    };

    using QObject::QObject;

    virtual void refresh() = 0;
    const Answer &answer() const { return m_answer; }

    // Only "yes" and "challenge" let Zelk ask: a request asks for no
    // password, but an administrator may allow it without one.
    static bool allows(const QString &word) {
        return word == QLatin1String("yes") || word == QLatin1String("challenge");
    }

Q_SIGNALS:
    void changed();

protected:
    void setAnswer(const Answer &answer) {
        if (answer != m_answer) {
            m_answer = answer;
            Q_EMIT changed();
        }
    }

private:
    Answer m_answer;
};

} // namespace platform
