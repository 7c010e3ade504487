// SPDX-License-Identifier: GPL-3.0-or-later
// Runs under tests/support/with-fake-logind only: the notices go to a fake
// notification service on its private session bus, never to the desktop's.

#include "platform/desktop/FreedesktopNotice.h"

#include "FakeNotifications.h"

#include <QDBusArgument>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

using platform::FreedesktopNotice;

namespace {

FreedesktopNotice::Content content(const QString &text) {
    return {QStringLiteral("Zelk"), text, QStringLiteral("中止")};
}

} // namespace

class tst_FreedesktopNotice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void aNoticeIsCriticalAndStays();
    void aNewTextReplacesTheNotice();
    void aNoticeClosedByTheService_data();
    void aNoticeClosedByTheService();
    void theActionRunsOnceAndNeverAfterWithdraw();
    void aShowingAnsweredAfterWithdrawIsClosed();
    void withoutTheServiceNothingHappens();

private:
    std::unique_ptr<FakeNotifications> notifications;
};

void tst_FreedesktopNotice::initTestCase() {
    // Aborts the program unless the session bus is the private one.
    notifications = std::make_unique<FakeNotifications>();
}

void tst_FreedesktopNotice::init() {
    notifications->start();
}

void tst_FreedesktopNotice::cleanup() {
    notifications->stop();
}

// The service reads markup, so the text comes escaped; the action's label is
// plain text and comes as written. Critical, never expiring, a new notice.
void tst_FreedesktopNotice::aNoticeIsCriticalAndStays() {
    FreedesktopNotice notice;
    notice.show(
        {QStringLiteral("Zelk"), QStringLiteral("<b>30</b> a&b"), QStringLiteral("<i>x</i>")},
        [] {});
    const QVariantList shown = notifications->waitForCall(QStringLiteral("Notify"));
    QCOMPARE(shown.size(), 8);
    QCOMPARE(shown.at(0).toString(), QStringLiteral("Zelk"));
    QCOMPARE(shown.at(1).toUInt(), 0U);
    QCOMPARE(shown.at(3).toString(), QStringLiteral("Zelk"));
    QCOMPARE(shown.at(4).toString(), QStringLiteral("&lt;b&gt;30&lt;/b&gt; a&amp;b"));
    QCOMPARE(shown.at(5).toStringList(),
             QStringList({QStringLiteral("cancel"), QStringLiteral("<i>x</i>")}));
    const QVariantMap hints = qdbus_cast<QVariantMap>(shown.at(6));
    QCOMPARE(hints.value(QStringLiteral("urgency")).metaType(), QMetaType::fromType<uchar>());
    QCOMPARE(hints.value(QStringLiteral("urgency")).toInt(), 2);
    QCOMPARE(shown.at(7).toInt(), 0);
    QTest::qWait(200); // the answer, with the notice's id
    notice.withdraw();
    QCOMPARE(notifications->waitForCall(QStringLiteral("CloseNotification")).value(0).toUInt(), 1U);
}

// A text that comes before the notice is first sent, or while the service
// answers, waits: the newest one goes once the answer is in. The same text
// again sends nothing.
void tst_FreedesktopNotice::aNewTextReplacesTheNotice() {
    FreedesktopNotice notice;
    notice.show(content(QStringLiteral("one")), [] {});
    notice.update(QStringLiteral("two"));
    QTRY_COMPARE(notifications->notifyCalls().size(), 1);
    QTest::qWait(200); // the answer, with the notice's id
    notice.update(QStringLiteral("three"));
    notice.update(QStringLiteral("four"));
    QTRY_COMPARE(notifications->notifyCalls().size(), 3);
    notice.update(QStringLiteral("four"));
    QTest::qWait(300);
    QStringList texts;
    QList<uint> replaced;
    for (const QVariantList &call : notifications->notifyCalls()) {
        texts << call.at(4).toString();
        replaced << call.at(1).toUInt();
    }
    QCOMPARE(texts,
             QStringList({QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")}));
    QCOMPARE(replaced, QList<uint>({0, 1, 1}));
    notice.withdraw();
    QCOMPARE(notifications->waitForCall(QStringLiteral("CloseNotification")).value(0).toUInt(), 1U);
}

void tst_FreedesktopNotice::aNoticeClosedByTheService_data() {
    QTest::addColumn<uint>("reason");
    QTest::addColumn<bool>("comesBack");
    QTest::newRow("expired") << 1U << true;
    QTest::newRow("dismissed by the person") << 2U << false;
}

// A notice that went by itself comes back with the next text, as a new
// notice; one the person dismissed stays away.
void tst_FreedesktopNotice::aNoticeClosedByTheService() {
    QFETCH(uint, reason);
    QFETCH(bool, comesBack);
    FreedesktopNotice notice;
    notice.show(content(QStringLiteral("one")), [] {});
    QTRY_COMPARE(notifications->notifyCalls().size(), 1);
    QTest::qWait(100); // the answer, with the notice's id
    notifications->closeNotice(1, reason);
    QTest::qWait(300);
    notice.update(QStringLiteral("two"));
    QTest::qWait(500);
    const QList<QVariantList> calls = notifications->notifyCalls();
    QCOMPARE(calls.size(), comesBack ? 2 : 1);
    if (comesBack) {
        QCOMPARE(calls.at(1).at(1).toUInt(), 0U);
        QCOMPARE(calls.at(1).at(4).toString(), QStringLiteral("two"));
    }
    notice.withdraw();
}

// The action of this notice runs the callback once; another notice's action,
// a second pick and a pick after withdraw() run nothing.
void tst_FreedesktopNotice::theActionRunsOnceAndNeverAfterWithdraw() {
    FreedesktopNotice notice;
    int picked = 0;
    notice.show(content(QStringLiteral("one")), [&picked] { ++picked; });
    QTRY_COMPARE(notifications->notifyCalls().size(), 1);
    QTest::qWait(200); // the answer, with the notice's id
    notifications->invokeAction(7, QStringLiteral("cancel"));
    QTest::qWait(200);
    QCOMPARE(picked, 0);
    notifications->invokeAction(1, QStringLiteral("cancel"));
    QTRY_COMPARE(picked, 1);
    notifications->invokeAction(1, QStringLiteral("cancel"));
    QTest::qWait(200);
    QCOMPARE(picked, 1);

    FreedesktopNotice withdrawn;
    int pickedLate = 0;
    withdrawn.show(content(QStringLiteral("two")), [&pickedLate] { ++pickedLate; });
    QTRY_COMPARE(notifications->notifyCalls().size(), 2);
    QTest::qWait(200);
    withdrawn.withdraw();
    notifications->invokeAction(2, QStringLiteral("cancel"));
    QTest::qWait(300);
    QCOMPARE(pickedLate, 0);
}

// The service answers the showing only after the notice was withdrawn: the
// notice it then shows is closed at once.
void tst_FreedesktopNotice::aShowingAnsweredAfterWithdrawIsClosed() {
    notifications->replaceMethod(QStringLiteral("Notify"), QStringLiteral("susssasa{sv}i"),
                                 QStringLiteral("u"), QStringLiteral("time.sleep(1)\nret = 7"));
    FreedesktopNotice notice;
    notice.show(content(QStringLiteral("one")), [] {});
    QTRY_COMPARE(notifications->notifyCalls().size(), 1);
    notice.withdraw();
    QCOMPARE(notifications->waitForCall(QStringLiteral("CloseNotification")).value(0).toUInt(), 7U);
}

// No service on the bus: every call returns at once and nothing is shown.
void tst_FreedesktopNotice::withoutTheServiceNothingHappens() {
    notifications->stop();
    QElapsedTimer clock;
    clock.start();
    {
        FreedesktopNotice notice;
        int picked = 0;
        notice.show(content(QStringLiteral("one")), [&picked] { ++picked; });
        notice.update(QStringLiteral("two"));
        QTest::qWait(500);
        notice.withdraw();
        QCOMPARE(picked, 0);
    }
    QVERIFY2(clock.elapsed() < 3000,
             qPrintable(QStringLiteral("the notice took %1 ms").arg(clock.elapsed())));
}

QTEST_GUILESS_MAIN(tst_FreedesktopNotice)
#include "tst_FreedesktopNotice.moc"
