// SPDX-License-Identifier: GPL-3.0-or-later
// The chain of exit providers, with providers that answer at once: who is
// asked, in which order, and whose answer the receiver gets.

#include "platform/session/DesktopSessionExit.h"

#include "QtGTestPrinters.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

using platform::DesktopSessionExit;
using platform::ExitAction;
using platform::ExitOutcome;
using platform::ExitProvider;
using platform::ExitRequest;

namespace {

// How a scripted provider answers every request it takes.
enum class Script {
    Skips,         // does not take the request
    NotHere,       // takes it, but nobody is there
    Refuses,       // refuses with its name as the reason
    Accepts,       // accepts
    // For this script a single call to request brings two answers, a SessionEnding and then a
    // Refused whose reason is "went on", and the receiver sees both, in that order.
    EndsThenGoesOn // accepts as a session manager does, then the session goes on
};

class ScriptedProvider : public ExitProvider {
public:
    // asked is held by reference, so every provider of one case appends to the same list, and that
    // list must outlive the providers.
    ScriptedProvider(QString name, Script script, QStringList &asked)
        : m_name(std::move(name)), m_script(script), m_asked(asked) {}

    QString name() const override { return m_name; }
    bool takes(const ExitRequest &) const override { return m_script != Script::Skips; }

    // Each provider answers inside request itself. The test relies on that: it checks asked and
    // answers as soon as requestExit returns, without running an event loop.
    void request(const ExitRequest &, QObject *, Reply reply) override {
        // The name is recorded before any answer, so asked shows the order in which the chain
        // called request. A Skips provider shows up only if the chain calls it despite takes()
        // returning false.
        m_asked.append(m_name);
        switch (m_script) {
        case Script::Skips:
        case Script::NotHere:
            reply.notHere();
            return;
        case Script::Refuses:
            reply.answered(outcome(ExitOutcome::Kind::Refused, u"no"_s));
            return;
        case Script::Accepts:
            // Only Accepts and EndsThenGoesOn call sending, and they call it before their first
            // answer. Refuses and NotHere never call it.
            reply.sending(m_name);
            reply.answered(outcome(ExitOutcome::Kind::Accepted, QString()));
            return;
        case Script::EndsThenGoesOn:
            reply.sending(m_name);
            reply.answered(outcome(ExitOutcome::Kind::SessionEnding, QString()));
            reply.answered(outcome(ExitOutcome::Kind::Refused, u"went on"_s));
            return;
        }
    }

private:
    ExitOutcome outcome(ExitOutcome::Kind kind, const QString &reason) const {
        ExitOutcome told(kind, reason);
        told.provider = m_name;
        // requestSent is false only for a plain refusal. Accepted and SessionEnding give true,
        // Refused with "no" gives false, and Refused with "went on" gives true, because it follows
        // an accepted request.
        told.requestSent = kind != ExitOutcome::Kind::Refused || reason == u"went on"_s;
        return told;
    }

    QString m_name;
    Script m_script;
    QStringList &m_asked;
};

struct ChainCase {
    const char *name;
    // The test names the providers 'a', 'b', 'c' in list order, and expectedAsked and
    // expectedAnswers refer to them by those letters.
    QList<Script> scripts; // one provider each, named a, b, c, ...
    QStringList expectedAsked;
    // The answers the receiver gets, as "<kind> <provider>: <reason>".
    QStringList expectedAnswers;
};

QString kindText(ExitOutcome::Kind kind) {
    switch (kind) {
    case ExitOutcome::Kind::Accepted:
        return u"accepted"_s;
    case ExitOutcome::Kind::SessionEnding:
        return u"ending"_s;
    case ExitOutcome::Kind::Refused:
        return u"refused"_s;
    case ExitOutcome::Kind::NoAnswer:
        return u"no answer"_s;
    }
    // This is reached only for a value outside the four enumerators.
    return QString();
}

class ExitProviderChain : public testing::TestWithParam<ChainCase> {};

} // namespace

TEST_P(ExitProviderChain, AsksEachProviderThatTakesTheRequestUntilOneAnswers) {
    const ChainCase &c = GetParam();
    QStringList asked;
    DesktopSessionExit::Providers providers;
    // The letter is incremented once per provider, so a three-script case gives "a", "b", "c".
    char name = 'a';
    for (const Script script : c.scripts) {
        providers.push_back(
            std::make_unique<ScriptedProvider>(QString(QLatin1Char(name++)), script, asked));
    }
    DesktopSessionExit chain(std::move(providers));
    QObject receiver;
    QStringList answers;
    chain.requestExit(ExitRequest{ExitAction::PowerOff, false}, &receiver,
                      [&answers](const ExitOutcome &outcome) {
                          // Only the kind and the reason are joined here. The expected texts show
                          // that the reason carries the provider's name in front ("a: no"), while
                          // a SessionEnding arrives with an empty reason, as "ending ".
                          answers.append(kindText(outcome.kind) + u' ' + outcome.reason);
                          // This also holds for the chain's own refusal when no provider answers,
                          // whose provider the expected texts give as Zelk.
                          EXPECT_FALSE(outcome.provider.isEmpty());
                      });
    EXPECT_EQ(asked, c.expectedAsked);
    EXPECT_EQ(answers, c.expectedAnswers);
}

// Each case's name field becomes the test's suffix. In NobodyHereRefuses, b is never asked because
// it skips, and the refusal then comes from the chain itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitProviderChain,
    testing::Values(
        ChainCase{
            "FirstAnswers", {Script::Accepts, Script::Accepts}, {u"a"_s}, {u"accepted a: "_s}},
        ChainCase{"ARefusalStopsTheChain",
                  {Script::Refuses, Script::Accepts},
                  {u"a"_s},
                  {u"refused a: no"_s}},
        ChainCase{"NotHereAsksTheNext",
                  {Script::NotHere, Script::Refuses},
                  {u"a"_s, u"b"_s},
                  {u"refused b: no"_s}},
        ChainCase{"OneThatDoesNotTakeItIsNotAsked",
                  {Script::Skips, Script::NotHere, Script::Accepts},
                  {u"b"_s, u"c"_s},
                  {u"accepted c: "_s}},
        ChainCase{"ASessionThatGoesOnIsToldAfterTheAcceptance",
                  {Script::EndsThenGoesOn, Script::Accepts},
                  {u"a"_s},
                  {u"ending "_s, u"refused a: went on"_s}},
        ChainCase{"NobodyHereRefuses",
                  {Script::NotHere, Script::Skips},
                  {u"a"_s},
                  {u"refused Zelk: nothing here can power off"_s}},
        ChainCase{"NoProvidersRefuses", {}, {}, {u"refused Zelk: nothing here can power off"_s}}),
    [](const testing::TestParamInfo<ChainCase> &info) { return std::string(info.param.name); });
