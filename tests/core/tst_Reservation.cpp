// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Options.h"
#include "core/Reservation.h"
#include "core/ShownCountdown.h"

#include "FakeSuspendClock.h"
#include "PendingActivity.h"
#include "TestReadings.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Answer = Reservation::Answer;
using State = ActivityCondition::State;

// A countdown as the view hands it over: says what a stop found and counts
// the stops.
class FakeCountdown : public ShownCountdown {
public:
    bool withdrawable = true;
    bool requestOut = false;
    int withdrawals = 0;
    int cancels = 0;

    bool withdraw() override {
        ++withdrawals;
        return withdrawable;
    }
    bool cancelFromOutside() override {
        ++cancels;
        return requestOut;
    }
};

MonitorStatus::Countdown byMonitor() {
    return {10, 1, true, u"monitor"_s};
}

// The reservation over readings the test makes ready, on a machine that
// never sleeps; its log lines are kept.
struct ReservationFixture {
    Options options;
    PendingActivity activity;
    FakeSuspendClock awake;
    QStringList logLines;
    Reservation reservation{options, activity, awake,
                            [this](const QString &line) { logLines << line; }};

    // One tick that brings these readings.
    void tickWith(const ActivitySource::Readings &readings) {
        activity.ready(readings);
        activity.tick();
        QCoreApplication::processEvents();
    }
    void tickWith(int usage, State input = State::Quiet) {
        tickWith({TestReadings::processor(usage, options.StartExitRate),
                  TestReadings::condition(u"user input"_s, input)});
    }
};

} // namespace

class tst_Reservation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each step is one slot; armedChanged comes only when the state changes.
    void armDisarmAndToggle_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<bool>>("told");
        QTest::newRow("arm") << QStringList{u"arm"_s} << QList<bool>{true};
        QTest::newRow("arm twice") << QStringList{u"arm"_s, u"arm"_s} << QList<bool>{true};
        QTest::newRow("disarm while disarmed") << QStringList{u"disarm"_s} << QList<bool>{};
        QTest::newRow("arm, disarm")
            << QStringList{u"arm"_s, u"disarm"_s} << QList<bool>{true, false};
        QTest::newRow("toggle twice")
            << QStringList{u"toggle"_s, u"toggle"_s} << QList<bool>{true, false};
        QTest::newRow("arm, toggle")
            << QStringList{u"arm"_s, u"toggle"_s} << QList<bool>{true, false};
    }
    void armDisarmAndToggle() {
        QFETCH(QStringList, steps);
        QFETCH(QList<bool>, told);
        ReservationFixture fixture;
        Reservation &reservation = fixture.reservation;
        QSignalSpy armed(&reservation, &Reservation::armedChanged);
        for (const QString &step : steps) {
            QVERIFY(QMetaObject::invokeMethod(&reservation, qPrintable(step)));
        }
        QList<bool> toldArmed;
        for (const QList<QVariant> &signal : std::as_const(armed)) {
            toldArmed << signal.value(0).toBool();
        }
        QCOMPARE(toldArmed, told);
        const bool armedAtTheEnd = told.isEmpty() ? false : told.last();
        QCOMPARE(reservation.isArmed(), armedAtTheEnd);
        QCOMPARE(reservation.status().armed, armedAtTheEnd);
    }

    // A dialog stops the ticks; the status names the dialog. Resuming starts
    // them again.
    void pauseAndResume() {
        ReservationFixture fixture;
        Reservation &reservation = fixture.reservation;
        reservation.applyOptions();
        QSignalSpy told(&reservation, &Reservation::statusChanged);
        reservation.pause(u"setup"_s);
        QVERIFY(!fixture.activity.isTicking());
        QCOMPARE(reservation.status().paused, u"setup"_s);
        QCOMPARE(told.size(), 1);

        reservation.resume();
        QVERIFY(fixture.activity.isTicking());
        QCOMPARE(reservation.status().paused, QString());
        QCOMPARE(told.size(), 2);

        // The run-now countdown and the closing window pause with no reason.
        reservation.pause(QString());
        QVERIFY(!fixture.activity.isTicking());
        QCOMPARE(told.size(), 2);
    }

    // An idle machine shows the same figure tick after tick: neither the
    // figure nor the status is told again.
    void statusAndUsageAreToldOnlyWhenTheyChange() {
        ReservationFixture fixture;
        Reservation &reservation = fixture.reservation;
        reservation.applyOptions();
        QSignalSpy usage(&reservation, &Reservation::usageChanged);
        QSignalSpy status(&reservation, &Reservation::statusChanged);
        for (const int figure : {5, 5, 7, 7}) {
            fixture.tickWith(figure);
        }
        QCOMPARE(usage.size(), 2);
        QCOMPARE(usage.at(0).value(0).toString(), u"5"_s);
        QCOMPARE(usage.at(1).value(0).toString(), u"7"_s);
        QCOMPARE(reservation.usageText(), u"7"_s);
        QCOMPARE(status.size(), 2);
        QCOMPARE(reservation.status().usagePercent, std::optional(7));
    }

    // While a countdown shows, nobody arms from outside: the reservation
    // stays as it is and the log says why. Once it has closed, arming works.
    void armFromOutsideIsRefusedWhileACountdownShows() {
        ReservationFixture fixture;
        Reservation &reservation = fixture.reservation;
        FakeCountdown countdown;
        reservation.countdownShown(byMonitor(), countdown);
        QCOMPARE(reservation.status().countdown, std::optional(byMonitor()));

        QCOMPARE(reservation.armFromOutside(true), Answer::CountdownRunning);
        QVERIFY(!reservation.isArmed());
        QCOMPARE(fixture.logLines,
                 QStringList{u"not armed from the command line: a countdown is running"_s});

        reservation.countdownClosed();
        QCOMPARE(reservation.status().countdown, std::nullopt);
        QCOMPARE(reservation.armFromOutside(true), Answer::Done);
        QVERIFY(reservation.isArmed());
        QCOMPARE(countdown.cancels, 0);
    }

    // Disarming from outside cancels the countdown that shows; one whose
    // request went out already is said to stand.
    void disarmFromOutside_data() {
        QTest::addColumn<bool>("countdownShows");
        QTest::addColumn<bool>("requestOut");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("logLines");
        QTest::newRow("no countdown") << false << false << Answer::Done << 0;
        QTest::newRow("counting") << true << false << Answer::Done << 0;
        QTest::newRow("request out") << true << true << Answer::RequestSent << 1;
    }
    void disarmFromOutside() {
        QFETCH(bool, countdownShows);
        QFETCH(bool, requestOut);
        QFETCH(Answer, answer);
        QFETCH(int, logLines);
        ReservationFixture fixture;
        Reservation &reservation = fixture.reservation;
        reservation.arm();
        FakeCountdown countdown;
        countdown.requestOut = requestOut;
        if (countdownShows) {
            reservation.countdownShown(byMonitor(), countdown);
        }
        QCOMPARE(reservation.armFromOutside(false), answer);
        QVERIFY(!reservation.isArmed());
        QCOMPARE(countdown.cancels, countdownShows ? 1 : 0);
        QCOMPARE(fixture.logLines.size(), logLines);
    }

    // The idle time reached, the view is told inside the tick, disarmed.
    // The countdown it shows is watched by the ticks that come meanwhile:
    // someone typing withdraws it through the view and the reservation is
    // armed again. One whose request went out is left alone.
    void countdownDueReachesTheView_data() {
        QTest::addColumn<bool>("requestSent");
        QTest::newRow("withdrawn") << false;
        QTest::newRow("request sent") << true;
    }
    void countdownDueReachesTheView() {
        QFETCH(bool, requestSent);
        ReservationFixture fixture;
        fixture.options.IntervalSec = 1;
        fixture.options.StartExitSec = 1;
        Reservation &reservation = fixture.reservation;
        reservation.applyOptions();
        FakeCountdown countdown;
        int due = 0;
        bool armedWhenDue = true;
        connect(&reservation, &Reservation::countdownDue, this, [&] {
            ++due;
            armedWhenDue = reservation.isArmed();
            reservation.countdownShown(byMonitor(), countdown);
            if (requestSent) {
                reservation.countdownRequestSent();
            }
            fixture.tickWith(0, State::Active);
            reservation.countdownClosed();
        });
        reservation.arm();
        fixture.tickWith(0);

        QCOMPARE(due, 1);
        QVERIFY(!armedWhenDue);
        QCOMPARE(countdown.withdrawals, requestSent ? 0 : 1);
        QCOMPARE(reservation.isArmed(), !requestSent);
        QCOMPARE(reservation.status().countdown, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(tst_Reservation)
#include "tst_Reservation.moc"
