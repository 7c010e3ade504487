// SPDX-License-Identifier: GPL-3.0-or-later
// Why a request came to nothing, in words a person understands; the error's
// own name stays out of them.
#include "exit/RefusalText.h"

#include "QtGTestPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using platform::ExitOutcome;

namespace {

// One outcome and the text expected for it, first in the built-in words and then in the words of
// otherWords().
struct RefusalCase {
    const char *name;
    ExitOutcome answer;
    QString expected;
    // The same in the words of otherWords() below.
    QString inOtherWords;
};

// Words of another language, as the message file gives them.
RefusalTexts otherWords() {
    // Each field is a short marker, so the output shows which text was picked and where each value
    // went: "- Backup/12/Copying" shows the blocker text takes the name as %1, the PID as %2 and
    // the reason as %3.
    RefusalTexts texts;
    texts.refusedHeading = u"Refused"_s;
    texts.noAnswerHeading = u"No answer"_s;
    texts.blockedBy = u"B:"_s;
    texts.blocker = u"- %1/%2/%3"_s;
    texts.noAnswerMaybeSent = u"maybe(%1)"_s;
    texts.noAnswerNotSent = u"unsent(%1)"_s;
    texts.sessionWentOn = u"on(%1)"_s;
    texts.needsPassword = u"pw(%1)"_s;
    texts.notAllowed = u"no(%1)"_s;
    texts.notRunning = u"gone(%1)"_s;
    texts.unreachable = u"reach(%1, %2)"_s;
    texts.refused = u"refused(%1)"_s;
    texts.refusedBecause = u"refused(%1, %2)"_s;
    return texts;
}

// Builds an outcome whose message is the provider, a colon and the reason; sent marks whether the
// request left, which splits the two no-answer texts.
ExitOutcome answer(ExitOutcome::Kind kind, const QString &provider, const QString &errorName,
                   const QString &reason, bool sent = true) {
    ExitOutcome outcome{kind, provider + u": "_s + reason};
    outcome.provider = provider;
    outcome.errorName = errorName;
    // requestSent defaults to true here; the blocked, look-up and NoBus cases pass false.
    outcome.requestSent = sent;
    return outcome;
}

// Nothing was sent and two blockers are listed; the expected texts give one line per blocker, in
// list order, after the blocked-by line.
ExitOutcome blocked() {
    ExitOutcome outcome = answer(ExitOutcome::Kind::Refused, u"systemd-logind"_s, QString(),
                                 u"\"Backup\" (PID 12) blocks shutdown: Copying"_s, false);
    outcome.blockers = {{u"Backup"_s, u"Copying"_s, 12}, {u"Burner"_s, u"Writing a disc"_s, 34}};
    return outcome;
}

// The kind is Refused with no error name, yet the sessionWentOn flag picks its own text.
ExitOutcome sessionWentOn() {
    ExitOutcome outcome =
        answer(ExitOutcome::Kind::Refused, u"the KDE Plasma session manager"_s, QString(),
               u"it accepted the request, but the session still runs 120 s later"_s);
    outcome.sessionWentOn = true;
    return outcome;
}

class Refusals : public testing::TestWithParam<RefusalCase> {};

// Uses the built-in words, the overload with no texts argument.
TEST_P(Refusals, AreSaidInPlainWords) {
    EXPECT_EQ(RefusalText::explain(GetParam().answer), GetParam().expected);
}

TEST_P(Refusals, AreSaidInTheWordsGiven) {
    const RefusalTexts words = otherWords();
    EXPECT_EQ(RefusalText::explain(GetParam().answer, words), GetParam().inOtherWords);
    // Only NoAnswer takes the no-answer heading; every Refused case here takes the refused one.
    const bool answered = GetParam().answer.kind != ExitOutcome::Kind::NoAnswer;
    EXPECT_EQ(RefusalText::heading(GetParam().answer, words),
              answered ? u"Refused"_s : u"No answer"_s);
}

// Short names for the table below.
const auto refused = ExitOutcome::Kind::Refused;
const auto noAnswer = ExitOutcome::Kind::NoAnswer;
const QString logind = u"systemd-logind"_s;

// The error name picks the text: InteractiveAuthorizationRequired asks for a password,
// AccessDenied and the PolicyKit NotAuthorized share the not-allowed text, ServiceUnknown says the
// provider is not running, and NoReply splits on whether the request was sent. A leading "the " is
// dropped from the provider, e.g. "the system bus" becomes "system bus". An error name with no
// text of its own, as in the last case, is shown with its reason as it came.
INSTANTIATE_TEST_SUITE_P(
    Answers, Refusals,
    testing::Values(
        RefusalCase{"BlockedByApplications", blocked(),
                    u"次のアプリケーションが終了を止めています:\n・Backup (PID 12): Copying\n"
                    "・Burner (PID 34): Writing a disc"_s,
                    u"B:\n- Backup/12/Copying\n- Burner/34/Writing a disc"_s},
        RefusalCase{"PasswordNeeded",
                    answer(refused, logind,
                           u"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"_s,
                           u"Interactive authentication required."_s),
                    u"管理者のパスワードが要るため、許可されませんでした (systemd-logind)。Zelk "
                    "はパスワードを尋ねません。"_s,
                    u"pw(systemd-logind)"_s},
        RefusalCase{"AccessDenied",
                    answer(refused, logind, u"org.freedesktop.DBus.Error.AccessDenied"_s,
                           u"Permission denied"_s),
                    u"このユーザーには許可されていません (systemd-logind)。"_s,
                    u"no(systemd-logind)"_s},
        RefusalCase{
            "NotAuthorizedByPolkit",
            answer(refused, logind, u"org.freedesktop.PolicyKit1.Error.NotAuthorized"_s, u"No"_s),
            u"このユーザーには許可されていません (systemd-logind)。"_s, u"no(systemd-logind)"_s},
        RefusalCase{"NobodyThere",
                    answer(refused, logind, u"org.freedesktop.DBus.Error.ServiceUnknown"_s,
                           u"The name is not activatable"_s),
                    u"systemd-logind が動いていません。"_s, u"gone(systemd-logind)"_s},
        RefusalCase{"SessionWentOn", sessionWentOn(),
                    u"KDE Plasma session manager は受け付けましたが、セッションは続いています。"
                    "アプリケーションが止めたか、ログアウトが取り消されました。"_s,
                    u"on(KDE Plasma session manager)"_s},
        RefusalCase{"NoAnswerToTheRequest",
                    answer(noAnswer, logind, u"org.freedesktop.DBus.Error.NoReply"_s,
                           u"no reply; the system may still carry out the request"_s),
                    u"systemd-logind から時間内に返事がありませんでした。要求は届いているかも"
                    "しれず、システムがあとで実行することがあります。"_s,
                    u"maybe(systemd-logind)"_s},
        RefusalCase{"NoAnswerToALookUp",
                    answer(noAnswer, u"the GNOME session manager"_s,
                           u"org.freedesktop.DBus.Error.NoReply"_s, u"no reply; nothing was sent"_s,
                           false),
                    u"GNOME session manager から時間内に返事がありませんでした。終了の要求は"
                    "送っていません。"_s,
                    u"unsent(GNOME session manager)"_s},
        RefusalCase{
            "NoBus",
            answer(refused, u"the system bus"_s, QString(),
                   u"unix:path=/run/dbus/system_bus_socket: Connection refused"_s, false),
            u"system bus につながりませんでした: unix:path=/run/dbus/system_bus_socket: "
            "Connection refused"_s,
            u"reach(system bus, unix:path=/run/dbus/system_bus_socket: Connection refused)"_s},
        RefusalCase{"AnyOtherAsItCame",
                    answer(refused, u"the GNOME session manager"_s,
                           u"org.gnome.SessionManager.NotInRunning"_s,
                           u"org.gnome.SessionManager.NotInRunning: Logout interface is only "
                           "available during the Running phase"_s),
                    u"GNOME session manager が断りました: org.gnome.SessionManager.NotInRunning: "
                    "Logout interface is only available during the Running phase"_s,
                    u"refused(GNOME session manager, org.gnome.SessionManager.NotInRunning: Logout "
                    "interface is only available during the Running phase)"_s}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// A refusal that came without a reason; and a message file's text that
// leaves out the place of the name, or puts a place in a value, gives what
// it says and nothing more.
TEST(RefusalTextTest, ARefusalWithoutReasonAndTextsWithoutPlaces) {
    // An empty reason leaves the refusal text with the provider alone.
    const ExitOutcome bare = answer(refused, logind, QString(), QString());
    EXPECT_EQ(RefusalText::explain(bare), u"systemd-logind が断りました。"_s);
    EXPECT_EQ(RefusalText::explain(bare, otherWords()), u"refused(systemd-logind)"_s);

    RefusalTexts plain = otherWords();
    // A text with no place for the name is given as it stands.
    plain.refused = u"Refused."_s;
    EXPECT_EQ(RefusalText::explain(bare, plain), u"Refused."_s);
    // Values are put in once and never read again as places, so the %2 and %1 inside them come
    // through unchanged.
    const ExitOutcome odd = answer(refused, u"a %2 provider"_s, QString(), u"why %1"_s);
    EXPECT_EQ(RefusalText::explain(odd, otherWords()), u"refused(a %2 provider, why %1)"_s);
}

} // namespace
