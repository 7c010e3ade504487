// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

using platform::TerminationSignals;

class tst_TerminationSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalsArriveOnTheEventLoop_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    // Each signal is raised in this very process. It must come back as exactly one
    // terminationRequested that carries its number, delivered while spy.wait runs the event loop.
    void signalsArriveOnTheEventLoop() {
        QFETCH(int, signalNumber);
        TerminationSignals watcher;
        QVERIFY(watcher.install());
        QSignalSpy spy(&watcher, &TerminationSignals::terminationRequested);
        QCOMPARE(std::raise(signalNumber), 0);
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
    }

    // Two signals raised back to back make one request, which carries the first signal. The extra
    // 50 ms gives a second emission time to arrive if one were queued.
    void signalsTogetherMakeOneRequest() {
        TerminationSignals watcher;
        QVERIFY(watcher.install());
        QSignalSpy spy(&watcher, &TerminationSignals::terminationRequested);
        std::raise(SIGTERM);
        std::raise(SIGHUP);
        QVERIFY(spy.wait(5000));
        QTest::qWait(50);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), SIGTERM);
    }

    // While one watcher is installed, a second one's install fails.
    void onlyOneInstanceAtATime() {
        TerminationSignals first;
        QVERIFY(first.install());
        TerminationSignals second;
        QVERIFY(!second.install());
    }

    // Once the watcher is gone the signals have their default action again.
    void defaultsComeBack() {
        {
            TerminationSignals watcher;
            QVERIFY(watcher.install());
        }
        // sigaction with a null new action only reads the current action, here after the watcher's
        // destructor has run.
        struct sigaction action = {};
        QCOMPARE(sigaction(SIGTERM, nullptr, &action), 0);
        QVERIFY(action.sa_handler == SIG_DFL);
    }
};

QTEST_MAIN(tst_TerminationSignals)
#include "tst_TerminationSignals.moc"
