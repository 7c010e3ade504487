// SPDX-License-Identifier: GPL-3.0-or-later
// Runs under tests/support/with-fake-logind only: the connections here go to
// its private session bus.

#include "platform/dbus/BusConnector.h"

#include "PrivateBus.h"
#include "QtGTestPrinters.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using platform::BusConnector;

namespace {

// Two parts of the program that ask for the session bus at the same moment,
// as the desktop notice and the exit request can.
QStringList uniqueNamesOfTwoConnects() {
    QStringList names;
    QEventLoop loop;
    QObject context;
    for (int i = 0; i < 2; ++i) {
        BusConnector::connect(BusConnector::Bus::Session, 5000, &context,
                              [&names, &loop](const BusConnector::Result &result) {
                                  names << (result.connection ? result.connection->baseService()
                                                              : result.detail);
                                  if (names.size() == 2) {
                                      loop.quit();
                                  }
                              });
    }
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return names;
}

} // namespace

// Everything that listens on the bus (the notice's signals) must be on the
// connection that the rest of the program then finds by name.
TEST(BusConnector, ConnectsThatOverlapShareOneConnection) {
    const QString name = BusConnector::nameOf(BusConnector::Bus::Session);
    for (int round = 0; round < 50; ++round) {
        QDBusConnection::disconnectFromBus(name);
        const QStringList names = uniqueNamesOfTwoConnects();
        ASSERT_EQ(names.size(), 2);
        ASSERT_TRUE(names[0].startsWith(QLatin1Char(':')) && names[1].startsWith(QLatin1Char(':')))
            << "round " << round << ": " << qPrintable(names.join(QLatin1String(" / ")));
        ASSERT_EQ(names[0], names[1]) << "round " << round;
        EXPECT_EQ(QDBusConnection(name).baseService(), names[0]);
    }
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    PrivateBus::checkedAddress(PrivateBus::Kind::Session);
    return RUN_ALL_TESTS();
}
