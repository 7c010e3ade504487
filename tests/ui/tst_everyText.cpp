// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDesktopNotice.h"
#include "MainFormFixture.h"
#include "ModalWatch.h"
#include "NoticeWatcher.h"
#include "core/ActivityConditionRows.h"
#include "core/DiskCondition.h"
#include "core/InhibitorCondition.h"
#include "core/NetworkCondition.h"
#include "core/ProcessorCondition.h"
#include "core/RemoteLoginCondition.h"
#include "core/UserInputCondition.h"
#include "platform/files/LocalFileStore.h"
#include "platform/session/SleepAvailability.h"
#include "ui/AddinTexts.h"
#include "ui/frmAbout.h"
#include "ui/frmCountDown.h"
#include "ui/frmSetup.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>
#include <iterator>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using platform::ExitOutcome;
using platform::InputIdleReport;
using platform::LockReport;
using platform::ProcessorLoad;
using platform::RemoteLoginReport;
using platform::SleepAvailability;
using platform::Traffic;

// Every text a person can meet, with one of the message files that come
// with Zelk beside the program: each window, menu, submenu, dialog and
// notice is opened the way the user opens it, and every title, caption,
// menu item, tooltip, accessible description and message is read.

namespace {

// ---- what the machine is doing ----------------------------------------------

// One source for each condition, answering with what the test set.
template <class Source, class Answer> class Answering : public Source {
public:
    // Holds the answer given at construction; each subclass below hands back this same value on
    // every read, so a condition built on it sees the same answer whatever the deadline or how
    // often it asks.
    explicit Answering(Answer answer) : m_answer(std::move(answer)) {}

protected:
    Answer m_answer;
};

// Processor load that never changes; an empty optional stands for a load that cannot be read.
class Load : public Answering<platform::ProcessorLoadSource, std::optional<ProcessorLoad>> {
    using Answering::Answering;
    std::optional<ProcessorLoad> readSincePrevious() override { return m_answer; }
};

// Serves both the network and the disk conditions: the same traffic figure, or an empty optional
// for one that cannot be read, comes back on every read.
class Moving : public Answering<platform::TrafficSource, std::optional<Traffic>> {
    using Answering::Answering;
    std::optional<Traffic> readSincePrevious() override { return m_answer; }
};

class Locks : public Answering<platform::LockSource, LockReport> {
    using Answering::Answering;
    // Asking does nothing, because the answer is already fixed; answers then returns a list of
    // exactly one report.
    void ask(const QDeadlineTimer &) override {}
    QList<LockReport> answers(const QDeadlineTimer &) override { return {m_answer}; }
};

class Logins : public Answering<platform::SessionSource, RemoteLoginReport> {
    using Answering::Answering;
    void ask(const QDeadlineTimer &) override {}
    RemoteLoginReport answer(const QDeadlineTimer &) override { return m_answer; }
};

class Input : public Answering<platform::InputIdleSource, InputIdleReport> {
    using Answering::Answering;
    void ask(const QDeadlineTimer &) override {}
    InputIdleReport answer(const QDeadlineTimer &) override { return m_answer; }
};

using Reading = ActivityCondition::Reading;
using Situation = std::function<ActivitySource::Readings(const Options &)>;

// Reads the condition `times` times with no deadline and keeps only the last reading, so a
// condition whose reading depends on its earlier reads is shown past its first one. The condition
// is taken by rvalue so a temporary can be built inline, and its name is paired with the reading
// the way a source delivers it.
ActivitySource::NamedReading readOnce(ActivityCondition &&condition, const Options &options,
                                      int times = 1) {
    Reading reading;
    for (int read = 0; read < times; ++read) {
        reading = condition.read(options, QDeadlineTimer(QDeadlineTimer::Forever));
    }
    return {condition.name(), reading};
}

// A processor reading added to most situations, so that each of them shows the processor together
// with the one condition the situation is about.
ActivitySource::NamedReading quietProcessor(const Options &options) {
    return readOnce(ProcessorCondition(std::make_unique<Load>(ProcessorLoad{2, 0.1})), options);
}

// Only the state differs between the lock situations; the place and the holder stay fixed, so the
// texts built from them can be compared across states.
LockReport lockOf(LockReport::State state) {
    LockReport report;
    report.state = state;
    report.place = u"systemd-logind"_s;
    report.holder = u"Videos"_s;
    return report;
}

// Every way the real conditions hold the count, each read with the words
// of the tick's settings, as the sampler reads them; and the idle machine.
const std::pair<const char *, Situation> situations[] = {
    {"processor unreadable",
     [](const Options &o) {
         return ActivitySource::Readings{
             readOnce(ProcessorCondition(std::make_unique<Load>(std::nullopt)), o)};
     }},
    {"processors' worth",
     [](const Options &o) {
         return ActivitySource::Readings{
             readOnce(ProcessorCondition(std::make_unique<Load>(ProcessorLoad{14, 3.5})), o)};
     }},
    {"network first reading",
     [](const Options &o) {
         return ActivitySource::Readings{
             quietProcessor(o),
             readOnce(NetworkCondition(std::make_unique<Moving>(Traffic{1, 1s})), o)};
     }},
    {"disks unreadable",
     [](const Options &o) {
         return ActivitySource::Readings{
             quietProcessor(o),
             readOnce(DiskCondition(std::make_unique<Moving>(std::nullopt)), o, 2)};
     }},
    {"network and disks busy",
     [](const Options &o) {
         return ActivitySource::Readings{
             quietProcessor(o),
             readOnce(NetworkCondition(std::make_unique<Moving>(Traffic{6000000, 3s})), o, 2),
             readOnce(DiskCondition(std::make_unique<Moving>(Traffic{60000000, 3s})), o, 2)};
     }},
    {"an application's lock",
     [](const Options &o) {
         return ActivitySource::Readings{
             quietProcessor(o),
             readOnce(InhibitorCondition(std::make_unique<Locks>(lockOf(LockReport::State::Held))),
                      o)};
     }},
    {"locks unknown",
     [](const Options &o) {
         return ActivitySource::Readings{quietProcessor(o),
                                         readOnce(InhibitorCondition(std::make_unique<Locks>(
                                                      lockOf(LockReport::State::Failed))),
                                                  o)};
     }},
    {"remote login",
     [](const Options &o) {
         return ActivitySource::Readings{
             quietProcessor(o),
             readOnce(RemoteLoginCondition(std::make_unique<Logins>(
                          RemoteLoginReport{RemoteLoginReport::State::Someone, u"alice"_s, {}})),
                      o)};
     }},
    {"logins unknown",
     [](const Options &o) {
         return ActivitySource::Readings{
             quietProcessor(o),
             readOnce(RemoteLoginCondition(std::make_unique<Logins>(
                          RemoteLoginReport{RemoteLoginReport::State::Failed, {}, u"no answer"_s})),
                      o)};
     }},
    {"keyboard and mouse",
     [](const Options &o) {
         return ActivitySource::Readings{
             quietProcessor(o), readOnce(UserInputCondition(std::make_unique<Input>(InputIdleReport{
                                             InputIdleReport::State::Known, 0ms, {}})),
                                         o)};
     }},
    {"input unknown",
     [](const Options &o) {
         return ActivitySource::Readings{
             quietProcessor(o), readOnce(UserInputCondition(std::make_unique<Input>(InputIdleReport{
                                             InputIdleReport::State::Failed, 0ms, u"broken"_s})),
                                         o)};
     }},
    {"no usage figure", [](const Options &) { return ActivitySource::Readings{}; }},
    {"idle", [](const Options &o) { return ActivitySource::Readings{quietProcessor(o)}; }},
};

// Readings at every tick, on a timer of the test's thread, from the
// situation the test chose; none at all while it hangs.
class SituationSource : public ActivitySource {
public:
    // Starts on the last entry of situations, the idle machine, until a scene points it elsewhere.
    const Situation *situation = &situations[std::size(situations) - 1].second;
    // While set, each tick delivers an empty optional instead of readings, and taken stays where
    // it is.
    bool hung = false;
    // Counts only the ticks that delivered readings; tests wait on it to know that fresh readings
    // have reached the window.
    int taken = 0;

    SituationSource() {
        // Queued, so tick runs on a later pass of the test thread's event loop instead of inside
        // the timer's signal.
        QObject::connect(
            &m_timer, &QTimer::timeout, &m_timer, [this] { tick(); }, Qt::QueuedConnection);
    }

    void deliverTo(Delivery delivery) override { m_delivery = std::move(delivery); }
    void takeFirstReading(const Options &, Scope) override {}
    // The timer restarts only for the first plan or a new interval; a plan with the same interval
    // only swaps the options, so ticks keep their steady pace. If the source is not running, the
    // plan is kept for setRunning to use.
    void follow(const Plan &plan) override {
        const bool restart = !m_plan || m_plan->interval != plan.interval;
        m_plan = plan;
        if (restart && m_running) {
            m_timer.start(plan.interval);
        }
    }
    void setRunning(bool running) override {
        // Running with no plan yet only records the flag; the timer starts once follow supplies a
        // plan.
        m_running = running;
        if (running && m_plan) {
            m_timer.start(m_plan->interval);
        } else {
            m_timer.stop();
        }
    }

private:
    void tick() {
        // Nothing is delivered until both a receiver and a plan exist, so early timeouts are
        // dropped.
        if (!m_delivery || !m_plan) {
            return;
        }
        if (hung) {
            m_delivery(std::nullopt);
            return;
        }
        ++taken;
        // Each tick builds new readings from the current situation with the plan's options, so any
        // change of situation or options shows on the next tick.
        m_delivery((*situation)(m_plan->options));
    }

    QTimer m_timer;
    Delivery m_delivery;
    std::optional<Plan> m_plan;
    bool m_running = true;
};

class SaidSleep : public SleepAvailability {
public:
    void refresh() override {}
    // The same word goes into both parts of the answer, so every menu text that depends on sleep
    // follows this single word.
    void say(const QString &word) { setAnswer({word, word}); }
};

// ---- reading what is shown -----------------------------------------------------

// Each text with where it was seen ("setup/btnOK.toolTip: ...").
struct Seen {
    QStringList texts;

    // Empty texts are skipped, so a widget with no tooltip or accessible text adds nothing, and
    // the count checked at the end only includes texts that were actually shown.
    void add(const QString &where, const QString &text) {
        if (!text.isEmpty()) {
            texts << where + u": "_s + text;
        }
    }

    void widget(const QString &where, const QWidget &widget) {
        // The path is the place and the object name, so two widgets with the same name in
        // different windows still give different lines.
        const QString name = where + u'/' + widget.objectName();
        add(name + u".title"_s, widget.windowTitle());
        add(name + u".toolTip"_s, widget.toolTip());
        add(name + u".accessibleName"_s, widget.accessibleName());
        add(name + u".accessibleDescription"_s, widget.accessibleDescription());
        // QLabel, QAbstractButton and QGroupBox are tried in that order, and each widget's main
        // text is read by at most one of them.
        if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
            add(name, label->text());
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(&widget)) {
            add(name, button->text());
        } else if (const auto *frame = qobject_cast<const QGroupBox *>(&widget)) {
            add(name, frame->title());
        }
    }

    void window(const QString &where, const QWidget &root) {
        widget(where, root);
        // findChildren searches the whole tree, not just direct children. QMenu widgets are
        // skipped here; their texts are read through their actions in menu instead.
        for (const QWidget *child : root.findChildren<QWidget *>()) {
            if (!qobject_cast<const QMenu *>(child)) {
                widget(where, *child);
            }
        }
    }

    void menu(const QString &where, const QMenu &menu) {
        for (const QAction *item : menu.actions()) {
            // Each item's path grows from its menu's path, and a submenu recurses with the item's
            // path. For example, an item in a submenu is recorded as where/parent item/item.
            const QString name = where + u'/' + item->objectName();
            add(name, item->text());
            add(name + u".toolTip"_s, item->toolTip());
            if (item->menu()) {
                add(name + u".title"_s, item->menu()->title());
                this->menu(name, *item->menu());
            }
        }
    }

    void desktopNotice(const QString &where, const FakeDesktopNotice &notice) {
        // Every notice that was shown is read with its title, text and action label, and
        // afterwards every text that updated a notice, so changes made while the notice was open
        // are read as well.
        for (const platform::DesktopNotice::Content &content : notice.shown) {
            add(where + u"/desktopNotice.title"_s, content.title);
            add(where + u"/desktopNotice"_s, content.text);
            add(where + u"/desktopNotice.action"_s, content.actionLabel);
        }
        for (const QString &text : notice.updates) {
            add(where + u"/desktopNotice"_s, text);
        }
    }

    void notices(const QString &where, const NoticeWatcher &watcher) {
        for (const NoticeWatcher::Notice &notice : watcher.notices) {
            add(where + u"/notice.title"_s, notice.title);
            add(where + u"/notice"_s, notice.text);
        }
    }
};

// ---- the places the user goes ----------------------------------------------------

struct Walk {
    // Every member is a reference to an object owned by the walk test method, which lives for the
    // whole scene.
    MainFormFixture &fixture;
    SituationSource &activity;
    SaidSleep &sleep;
    FakeDesktopNotice &desktopNotice;
    frmMainForm &window;
    Seen &seen;

    QLabel *usageLabel() const { return window.findChild<QLabel *>(u"LblCPUusageRate"_s); }
    QMenu *popupMenu() const { return window.findChild<QMenu *>(u"Menu_popupmenu"_s); }
    QAction *action(const QString &name) const { return window.findChild<QAction *>(name); }
    // Clicks the start button; the scenes use it to bring the window from unarmed to armed.
    void reserve() const { window.findChild<QPushButton *>(u"cmdStartExitRsv"_s)->click(); }

    // A new situation shows once two ticks have read it.
    void showSituation(const Situation &situation) const {
        // The pointer points into situations, which exists for the whole program, so it stays
        // valid after this call returns.
        activity.situation = &situation;
        const int taken = activity.taken;
        // Two more delivering ticks are awaited, not one: with taken at 5 when the situation is
        // set, the wait ends at 7. A hung source never advances taken, so this wait would time
        // out.
        QTRY_VERIFY(activity.taken >= taken + 2);
    }

    // A countdown opened by run, read, and ended by end (the default
    // cancels it); its desktop notice and the notice that follows are read
    // too.
    void countDown(const QString &where, const std::function<void()> &run,
                   const std::function<void(frmCountDown *)> &end = {}) const {
        // Cleared first so that only this countdown's desktop notices are read, and the non-empty
        // check below applies to it alone.
        desktopNotice = FakeDesktopNotice();
        // Made before run so it catches the notices raised while the countdown is shown and after
        // it ends.
        NoticeWatcher notices;
        // The handler is registered before run opens the dialog, so it reads the dialog while it
        // is open and then ends it the way the caller asked.
        onModal<frmCountDown>([&](frmCountDown *dialog) {
            seen.window(where, *dialog);
            if (end) {
                end(dialog);
            } else {
                dialog->findChild<QPushButton *>(u"btnCancel"_s)->click();
            }
        });
        run();
        // A QVERIFY failing here returns only from this helper; the walk method checks
        // currentTestFailed after the scene for that reason.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(!desktopNotice.shown.isEmpty());
        seen.desktopNotice(where, desktopNotice);
        seen.notices(where, notices);
    }

    void countDownFromTheMonitor(double howToExit) const {
        fixture.options.HowToExit = howToExit;
        countDown(u"countdown %1 from the monitor"_s.arg(howToExit),
                  [this] { window.startCountDown(); });
    }
};

using Scene = std::function<void(const Walk &)>;

const std::pair<const char *, Scene> scenes[] = {
    {"main window, armed and not",
     [](const Walk &walk) {
         // Read before and after arming, so the texts of both states are recorded under different
         // places.
         walk.seen.window(u"main"_s, walk.window);
         walk.reserve();
         walk.seen.window(u"main armed"_s, walk.window);
     }},
    {"usage tooltip in every situation",
     [](const Walk &walk) {
         // Every situation is gone through twice, first unarmed and then armed, because the
         // tooltip may depend on arming.
         for (const bool armed : {false, true}) {
             if (armed) {
                 walk.reserve();
             }
             // Each situation has a line of its own: none is left unseen.
             QSet<QString> lines;
             for (const auto &[name, situation] : situations) {
                 walk.showSituation(situation);
                 walk.seen.widget(QString::fromUtf8(name), *walk.usageLabel());
                 lines << walk.usageLabel()->toolTip();
             }
             // Each situation must give a tooltip of its own: two situations with the same line
             // would leave the set one entry short.
             QCOMPARE(lines.size(), qsizetype(std::size(situations)));
         }
         // Left set; each test row builds a new source, so no later row starts out hung.
         walk.activity.hung = true;
         // Once ticks deliver no readings, the label falls back to a dash and stays there.
         QTRY_COMPARE(walk.usageLabel()->text(), u"–"_s);
         walk.seen.widget(u"readings late"_s, *walk.usageLabel());
     }},
    {"popup menu and run-now submenu, whatever logind says",
     [](const Walk &walk) {
         // The empty word is included, so the menu is also read for an answer that says nothing.
         for (const char *word : {"", "no", "na", "yes", "challenge"}) {
             walk.sleep.say(QString::fromUtf8(word));
             walk.seen.menu(u"menu (%1)"_s.arg(QString::fromUtf8(word)), *walk.popupMenu());
         }
     }},
    {"setup dialog with its range message, and in test mode",
     [](const Walk &walk) {
         // Each combination of these two modes and four sleep answers opens the dialog again, so
         // its texts are read for all eight.
         for (const double howToExit : {1.0, 3.0}) {
             walk.fixture.options.HowToExit = howToExit;
             for (const char *word : {"", "no", "na", "yes"}) {
                 walk.sleep.say(QString::fromUtf8(word));
                 NoticeWatcher notices;
                 onModal<frmSetup>([&](frmSetup *dialog) {
                     walk.seen.window(
                         u"setup %1 (%2)"_s.arg(howToExit).arg(QString::fromUtf8(word)), *dialog);
                     // Called while the dialog is open on the interval field, so any message it
                     // raises is caught by the watcher and read after the click.
                     dialog->chkFromTo(0, 1, 60,
                                       dialog->findChild<QLineEdit *>(u"txtCPUchkInterval"_s));
                     // Rejected, so the settings under test are never saved.
                     dialog->reject();
                 });
                 // The click returns only after the handler above has run and rejected the dialog,
                 // so the notices are read once it is closed.
                 walk.window.findChild<QPushButton *>(u"CmdSetup"_s)->click();
                 walk.seen.notices(u"setup"_s, notices);
             }
         }
     }},
    {"countdown from the monitor, each way to end",
     [](const Walk &walk) {
         // Five modes, each opening a countdown from the monitor that the default ending cancels.
         for (const double howToExit : {1.0, 2.0, 3.0, 4.0, 5.0}) {
             walk.countDownFromTheMonitor(howToExit);
         }
     }},
    {"countdown from the menu, each way to end",
     [](const Walk &walk) {
         // The sleep answer is set before the menu is used, so the run-now items are triggered in
         // that state.
         walk.sleep.say(u"yes"_s);
         for (const int index : {1, 2, 4, 5}) {
             walk.countDown(u"countdown %1 from the menu"_s.arg(index), [&walk, index] {
                 walk.action(u"Menu_popup_now_cmd(%1)"_s.arg(index))->trigger();
             });
         }
     }},
    {"countdown run out: test mode, invalid mode, every refusal and no answer",
     [](const Walk &walk) {
         // A one-second countdown with an end handler that does nothing, so each countdown runs
         // out instead of being cancelled.
         walk.fixture.options.CountDownSec = 1;
         for (const double howToExit : {3.0, 0.0}) {
             walk.fixture.options.HowToExit = howToExit;
             walk.countDown(
                 u"ran out in mode %1"_s.arg(howToExit), [&walk] { walk.window.startCountDown(); },
                 [](frmCountDown *) {});
         }
         // Builds a refused or unanswered result with a fixed reason and provider, and with the
         // error name and request-sent flag the case needs.
         const auto outcome = [](ExitOutcome::Kind kind, const QString &errorName, bool sent) {
             ExitOutcome answer{kind, u"systemd-logind: it said no"_s};
             answer.provider = u"systemd-logind"_s;
             answer.errorName = errorName;
             answer.requestSent = sent;
             return answer;
         };
         // Differs from the others only by its one listed blocker, so the text that lists blockers
         // is read.
         ExitOutcome blocked = outcome(ExitOutcome::Kind::Refused, {}, false);
         blocked.blockers = {{u"Backup"_s, u"Copying"_s, 12}};
         ExitOutcome wentOn = outcome(ExitOutcome::Kind::Refused, {}, true);
         wentOn.sessionWentOn = true;
         ExitOutcome bus = outcome(ExitOutcome::Kind::Refused, {}, false);
         bus.provider = u"the system bus"_s;
         const ExitOutcome answers[] = {
             blocked,
             wentOn,
             bus,
             outcome(ExitOutcome::Kind::Refused,
                     u"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"_s, true),
             outcome(ExitOutcome::Kind::Refused, u"org.freedesktop.DBus.Error.AccessDenied"_s,
                     true),
             outcome(ExitOutcome::Kind::Refused, u"org.freedesktop.DBus.Error.ServiceUnknown"_s,
                     false),
             outcome(ExitOutcome::Kind::Refused, u"org.example.Other"_s, true),
             ExitOutcome{ExitOutcome::Kind::Refused, u"systemd-logind: "_s},
             outcome(ExitOutcome::Kind::NoAnswer, {}, true),
             outcome(ExitOutcome::Kind::NoAnswer, {}, false),
         };
         walk.fixture.options.HowToExit = 1;
         for (const ExitOutcome &answer : answers) {
             walk.fixture.exitPlatform.outcome = answer;
             // An entry with no provider gets systemd-logind, so every result names the one that
             // answered. Several reasons repeat, so labels may repeat too.
             walk.fixture.exitPlatform.outcome.provider =
                 answer.provider.isEmpty() ? u"systemd-logind"_s : answer.provider;
             walk.countDown(
                 u"ran out, %1"_s.arg(answer.reason), [&walk] { walk.window.startCountDown(); },
                 [](frmCountDown *) {});
         }
     }},
    {"countdown called off by a sleep, before and after the request",
     [](const Walk &walk) {
         walk.fixture.options.HowToExit = 1;
         walk.countDown(
             u"slept while counting"_s, [&walk] { walk.window.startCountDown(); },
             [&walk](frmCountDown *) { walk.fixture.awake.suspended += 5s; });
         walk.fixture.options.CountDownSec = 1;
         // The request stays pending, and the added sleep comes 1500 ms in, after the one-second
         // countdown has run out, so it falls while the request is out.
         walk.fixture.exitPlatform.answerAtOnce = false;
         walk.countDown(
             u"slept with the request out"_s, [&walk] { walk.window.startCountDown(); },
             [&walk](frmCountDown *) {
                 QTimer::singleShot(1500, [&walk] { walk.fixture.awake.suspended += 5s; });
             });
         // Set back to a fresh recorder so the unanswered mode does not carry over past this
         // scene.
         walk.fixture.exitPlatform = RecordingSessionExit();
     }},
    {"countdown cancelled from the command line",
     [](const Walk &walk) {
         walk.fixture.options.HowToExit = 1;
         walk.countDown(
             u"disarmed from the command line"_s, [&walk] { walk.window.startCountDown(); },
             [&walk](frmCountDown *) { walk.fixture.reservation->armFromOutside(false); });
     }},
    {"version dialog",
     [](const Walk &walk) {
         onModal<frmAbout>([&walk](frmAbout *dialog) {
             walk.seen.window(u"about"_s, *dialog);
             dialog->accept();
         });
         walk.action(u"Menu_VerInfo"_s)->trigger();
     }},
    {"waiting for the session to end, and the session going on",
     [](const Walk &walk) {
         walk.fixture.options.CountDownSec = 1;
         walk.fixture.options.HowToExit = 1;
         walk.fixture.exitPlatform.answerAtOnce = false;
         NoticeWatcher notices;
         QTimer accept;
         // Polls every 50 ms until the exit request is recorded, then answers it once as a session
         // that is ending and stops itself.
         QObject::connect(&accept, &QTimer::timeout, &walk.window, [&walk, &accept] {
             if (!walk.fixture.exitPlatform.requests.empty()) {
                 accept.stop();
                 ExitOutcome accepted{ExitOutcome::Kind::SessionEnding, QString()};
                 accepted.provider = u"the GNOME session manager"_s;
                 walk.fixture.exitPlatform.answerPending(accepted);
             }
         });
         accept.start(50);
         walk.window.startCountDown();
         // Checked right after startCountDown, so the call is expected to return only after the
         // polling timer has answered and the window is waiting.
         QVERIFY(walk.window.isWaitingForSessionEnd());
         walk.seen.window(u"waiting"_s, walk.window);
         ExitOutcome wentOn{ExitOutcome::Kind::Refused, u"the GNOME session manager: no"_s};
         wentOn.provider = u"the GNOME session manager"_s;
         wentOn.sessionWentOn = true;
         // The pending request is then answered as refused with the session going on, which must
         // raise exactly one notice.
         walk.fixture.exitPlatform.answerPending(wentOn);
         QTRY_COMPARE(notices.notices.size(), 1);
         walk.seen.notices(u"waiting"_s, notices);
     }},
};

// What must not be seen with each message file.
const QRegularExpression
    japanese(u"[\\x{3000}-\\x{303F}\\x{3040}-\\x{30FF}\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}"
             "\\x{F900}-\\x{FAFF}\\x{FF00}-\\x{FFEF}]"_s);
// The Linux-worded Japanese file must not show this word anywhere.
const QRegularExpression windowsWord(u"Windows"_s);

} // namespace

class tst_everyText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One row for each message file and each scene; the scene is passed as an index into scenes,
    // so the row's name comes from the same table.
    void walk_data() {
        QTest::addColumn<QString>("messageFile");
        QTest::addColumn<QRegularExpression>("unwanted");
        QTest::addColumn<int>("scene");
        const std::pair<const char *, QRegularExpression> files[] = {
            {"english", japanese}, {"japanese-linux", windowsWord}};
        for (const auto &[file, unwanted] : files) {
            for (int scene = 0; scene < int(std::size(scenes)); ++scene) {
                QTest::addRow("%s: %s", file, scenes[scene].first)
                    << QString::fromUtf8(file) << unwanted << scene;
            }
        }
    }

    void walk() {
        QFETCH(QString, messageFile);
        QFETCH(QRegularExpression, unwanted);
        QFETCH(int, scene);

        // The window uses these to its end: they are made before the fixture
        // that holds it, so that they outlive it.
        SituationSource activity;
        SaidSleep sleep;
        FakeDesktopNotice desktopNotice;
        MainFormFixture fixture;
        // Each row copies its own message file next to the fixture before the window is made, so
        // the window loads that file.
        QVERIFY(QFile::copy(QStringLiteral(ZELK_EXAMPLES_DIR "/") + messageFile + u"/zelkmsg.ini"_s,
                            fixture.path(u"zelkmsg.ini"_s)));
        // Settings written before the window exists: a short interval so ticks come quickly, and a
        // countdown of 30 seconds that only the run-out scenes shorten.
        fixture.writeFile(u"zelk.ini"_s,
                          "[Option]\nIntervalSec=0.05\nStartExitSec=1000\nCountDownSec=30\n");
        // Handed over by pointer; they are declared above the fixture, so they are destroyed after
        // the window it holds.
        fixture.sleep = &sleep;
        fixture.desktopNotice = &desktopNotice;
        frmMainForm &window = fixture.create(activity);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Past the first ticks, so that the window shows what it learnt.
        QTRY_VERIFY(activity.taken >= 2);

        Seen seen;
        scenes[scene].second({fixture, activity, sleep, desktopNotice, window, seen});
        // Assertions inside a scene return only from the lambda or helper, so the remaining checks
        // are skipped once it has failed.
        if (QTest::currentTestFailed()) {
            return;
        }

        // At least three texts must have been read, which shows the scene reached real windows; on
        // failure the message lists what was seen.
        QVERIFY2(seen.texts.size() >= 3, qPrintable(seen.texts.join(u'\n')));
        // Every text that was seen is matched against the row's unwanted pattern, and any that
        // match are listed in the failure message.
        const QStringList found = seen.texts.filter(unwanted);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        // No scene may end the program, including the ones whose countdowns run out or whose
        // session ends.
        QCOMPARE(fixture.endProgramCalls, 0);
    }

    // Where the words below the windows come from.
    // The Linux-worded Japanese file says what Zelk says without it.
    void linuxJapaneseKeepsTheBuiltInWords() {
        platform::LocalFileStore files;
        MessageAddin addin(files);
        addin.InitMessages(QStringLiteral(ZELK_EXAMPLES_DIR "/japanese-linux/"));
        QVERIFY(addin.msgFileLoaded());
        // The file that was loaded must leave both the activity and refusal texts equal to the
        // default-built ones.
        QVERIFY(AddinTexts::activityTexts(addin) == ActivityTexts());
        QVERIFY(AddinTexts::refusalTexts(addin) == RefusalTexts());
    }

    // Each condition's words come from the keys its row names, whatever their
    // numbers.
    void eachConditionsWordsComeFromItsRowsKeys() {
        QByteArray file = "[MainForm]\n";
        // For each key number above zero, writes msgN with the row's name and that number. For the
        // network row, whose holds key is 21, this gives msg21=network 21.
        for (const ActivityConditionRow &row : ActivityConditionRows::all()) {
            for (const ActivityConditionRow::Message &message : {row.holds, row.unknown}) {
                if (message.number > 0) {
                    file += "msg" + QByteArray::number(message.number) + "=" + row.name.toUtf8() +
                            " " + QByteArray::number(message.number) + "\n";
                }
            }
        }
        QTemporaryDir folder;
        TestFiles::write(folder.filePath(u"zelkmsg.ini"_s), file);
        platform::LocalFileStore files;
        MessageAddin addin(files);
        addin.InitMessages(folder.path());
        const ActivityTexts texts = AddinTexts::activityTexts(addin);
        for (const ActivityConditionRow &row : ActivityConditionRows::all()) {
            // A number above zero expects the text written above; zero or less expects the row's
            // built-in words, since no key was written for it.
            const auto expected = [&row](const ActivityConditionRow::Message &message) {
                return message.number > 0 ? row.name + u' ' + QString::number(message.number)
                                          : message.builtIn;
            };
            QCOMPARE(texts.of(row.name).holds, expected(row.holds));
            QCOMPARE(texts.of(row.name).unknown, expected(row.unknown));
        }
    }

    // A file that gives some of the later keys, as an older one does, keeps
    // the built-in words for the others, and an empty key gives an empty text.
    void keysLeftOutKeepTheBuiltInWords() {
        QTemporaryDir folder;
        // Gives the network key, an empty key 30 and one refusal key, and leaves out every other
        // key.
        TestFiles::write(folder.filePath(u"zelkmsg.ini"_s),
                         "[MainForm]\nmsg21=Net\nmsg30=\n[Notices]\nmsg1=Refused\n");
        platform::LocalFileStore files;
        MessageAddin addin(files);
        addin.InitMessages(folder.path());
        ActivityTexts activity;
        // The expected texts start from the built-in ones and change only what the file gives: key
        // 21 sets the network text, and key 30, which is empty, empties the user-input text.
        activity.conditions[u"network"_s].holds = u"Net"_s;
        activity.conditions[u"user input"_s].unknown = QString();
        RefusalTexts refusal;
        refusal.refusedHeading = u"Refused"_s;
        QVERIFY(AddinTexts::activityTexts(addin) == activity);
        QVERIFY(AddinTexts::refusalTexts(addin) == refusal);

        MessageAddin none(files);
        // A folder with no message file: loading fails and every text keeps its built-in words.
        none.InitMessages(u"/nonexistent/"_s);
        QVERIFY(!none.msgFileLoaded());
        QVERIFY(AddinTexts::activityTexts(none) == ActivityTexts());
        QVERIFY(AddinTexts::refusalTexts(none) == RefusalTexts());
    }
};

QTEST_MAIN(tst_everyText)
#include "tst_everyText.moc"
