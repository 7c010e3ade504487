// SPDX-License-Identifier: GPL-3.0-or-later
// Runs under tests/support/with-fake-logind only: every name here is taken on
// its private session bus, never on the desktop's own.

#include "platform/desktop/SessionInstance.h"

#include "platform/desktop/LaunchTokens.h"

#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using platform::LaunchTokens;
using platform::SessionInstance;

namespace {

// The well-known name every test claims. TearDown frees it again by disconnecting each connection
// that could own it.
const QString testId = QStringLiteral("io.github.zelk.ZelkTest");

// Each Zelk of a test has a connection of its own, as separate processes would.
class SessionInstanceTest : public testing::Test {
protected:
    // A named connection to the private bus gets its own unique name, so two SessionInstances in
    // one process compete as two processes would.
    static QDBusConnection connection(const QString &name) {
        return QDBusConnection::connectToBus(address, name);
    }
    // Disconnecting by name drops whatever those connections owned, so each test starts with
    // testId unowned.
    void TearDown() override {
        // zelk-session-bus: the connection SessionInstance::connectSessionBus makes.
        for (const char *name : {"first", "second", "squatter", "zelk-session-bus"}) {
            QDBusConnection::disconnectFromBus(QLatin1String(name));
        }
    }

    // Set once per suite in SetUpTestSuite and read by connection(), so no test can connect before
    // the suite setup has run.
    static inline QString address;

public:
    static void SetUpTestSuite() {
        address = PrivateBus::checkedAddress(PrivateBus::Kind::Session);
    }
};

} // namespace

// A connection to a path with no socket cannot ask the bus anything, so the claim reports Unknown
// rather than First or HandedOver.
TEST(SessionInstanceWithoutBus, RunsAlone) {
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/zelk-no-session-bus"), QStringLiteral("nowhere"));
    SessionInstance instance(testId, nowhere);
    EXPECT_EQ(instance.claim(), SessionInstance::Claim::Unknown);
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

TEST_F(SessionInstanceTest, TheFirstStartOwnsTheName) {
    QDBusConnection bus = connection(QStringLiteral("first"));
    SessionInstance first(testId, bus);
    EXPECT_EQ(first.claim(), SessionInstance::Claim::First);
    // The owner of the name is this connection's unique name, which shows the claim took testId on
    // the bus itself.
    EXPECT_EQ(bus.interface()->serviceOwner(testId).value(), bus.baseService());
    // Asking again changes nothing.
    EXPECT_EQ(first.claim(), SessionInstance::Claim::First);
}

TEST_F(SessionInstanceTest, ASecondStartActivatesTheFirstAndHandsOver) {
    SessionInstance first(testId, connection(QStringLiteral("first")));
    ASSERT_EQ(first.claim(), SessionInstance::Claim::First);
    // The spy is attached before the second start because the activation arrives during
    // second.claim().
    QSignalSpy activations(&first, &SessionInstance::activationRequested);

    SessionInstance second(testId, connection(QStringLiteral("second")));
    EXPECT_EQ(second.claim(), SessionInstance::Claim::HandedOver);
    // This is checked with no wait: by the time claim returns HandedOver, the first has already
    // emitted activationRequested.
    EXPECT_EQ(activations.count(), 1);
}

// The launcher's token of the second start reaches the first, which brings
// its window up with it; a value that is no token does not.
TEST_F(SessionInstanceTest, ASecondStartPassesItsLaunchersToken) {
    SessionInstance first(testId, connection(QStringLiteral("first")));
    ASSERT_EQ(first.claim(), SessionInstance::Claim::First);
    QSignalSpy activations(&first, &SessionInstance::activationRequested);

    SessionInstance second(testId, connection(QStringLiteral("second")));
    const LaunchTokens launched{QStringLiteral("kwin-12"), QStringLiteral("xterm-1-host-0_TIME9")};
    EXPECT_EQ(second.claim(launched.platformData()), SessionInstance::Claim::HandedOver);
    // The newline makes this no plausible token. The hand-over still succeeds, but the first
    // receives an empty token.
    const QVariantMap unsafe{{QStringLiteral("activation-token"), QStringLiteral("a\nb=c")}};
    EXPECT_EQ(second.claim(unsafe), SessionInstance::Claim::HandedOver);
    ASSERT_EQ(activations.count(), 2);
    EXPECT_EQ(activations.at(0).at(0).toString(), QStringLiteral("kwin-12"));
    EXPECT_EQ(activations.at(1).at(0).toString(), QString());
}

TEST_F(SessionInstanceTest, TheNameIsFreeAgainOnceTheFirstHasGone) {
    {
        SessionInstance first(testId, connection(QStringLiteral("first")));
        ASSERT_EQ(first.claim(), SessionInstance::Claim::First);
    }
    // Closing the first's named connection is what lets the bus release testId.
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    QDBusConnection bus = connection(QStringLiteral("second"));
    // The bus takes the name back once it has noticed the closed connection.
    for (int i = 0; i < 100 && bus.interface()->isServiceRegistered(testId).value(); ++i) {
        // Up to 100 rounds of 20 ms, about two seconds, for the bus to notice the closed
        // connection.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    SessionInstance next(testId, bus);
    EXPECT_EQ(next.claim(), SessionInstance::Claim::First);
}

TEST_F(SessionInstanceTest, AnOwnerThatDoesNotAnswerStopsTheSecondStart) {
    QDBusConnection squatter = connection(QStringLiteral("squatter"));
    // The squatter owns testId but serves no object, so a hand-over call to it gets no answer.
    ASSERT_TRUE(squatter.registerService(testId));

    SessionInstance second(testId, connection(QStringLiteral("second")), 1000);
    EXPECT_EQ(second.claim(), SessionInstance::Claim::OtherDidNotAnswer);
}

TEST_F(SessionInstanceTest, TheSessionBusIsConnectedForTheClaim) {
    // connectSessionBus makes the zelk-session-bus connection that TearDown closes. Under the
    // fake-logind wrapper it reaches the private bus.
    const QDBusConnection bus = SessionInstance::connectSessionBus();
    ASSERT_TRUE(bus.isConnected());
    SessionInstance first(testId, bus);
    EXPECT_EQ(first.claim(), SessionInstance::Claim::First);
}

// A socket of this test's own that takes the connection (the kernel queues
// it) and never says a word.
TEST(SessionInstanceSilentBus, RunsAloneWithinTheTimeout) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("bus")));
    // SOCK_CLOEXEC keeps the socket out of any child process. The guard below closes it on every
    // exit, including a failed ASSERT.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const auto closeSocket = qScopeGuard([fd] { ::close(fd); });
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict less-than leaves room for the terminating NUL, which the zero-initialised address
    // already holds.
    ASSERT_LT(path.size(), static_cast<int>(sizeof address.sun_path));
    std::memcpy(address.sun_path, path.constData(), path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    // The socket listens but never accepts, so connect succeeds from the backlog, yet no byte of
    // the D-Bus handshake is ever answered.
    ASSERT_EQ(::listen(fd, 16), 0);
    // The private bus's address is saved and put back by the guard, so later tests in this process
    // still reach that bus.
    const QByteArray privateBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const auto restore =
        qScopeGuard([privateBus] { qputenv("DBUS_SESSION_BUS_ADDRESS", privateBus); });
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);

    QElapsedTimer clock;
    clock.start();
    SessionInstance instance(testId, SessionInstance::connectSessionBus(1000));
    EXPECT_EQ(instance.claim(), SessionInstance::Claim::Unknown);
    // A time under 3000 ms shows the claim gave up on the silent socket rather than waiting on it.
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(SessionInstancePath, FollowsTheId) {
    // Each dot of the id becomes a slash, and a leading slash is added.
    EXPECT_EQ(SessionInstance::objectPathFor(QStringLiteral("io.github.zelk.Zelk")),
              QStringLiteral("/io/github/zelk/Zelk"));
}

// The QCoreApplication is created before any test runs, since the QtDBus connections and
// processEvents calls in the tests rely on it.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
