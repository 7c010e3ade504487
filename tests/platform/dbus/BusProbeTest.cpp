// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dbus/BusProbe.h"

#include "QtGTestPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using platform::BusProbe;

namespace {

// One row of the address table: name also becomes the generated test name, and socket holds the
// bytes expected from unixSocketOf, where an empty QByteArray means no unix socket was found.
struct AddressCase {
    const char *name;
    QString address;
    QByteArray socket;

    friend void PrintTo(const AddressCase &c, std::ostream *out) { *out << c.name; }
};

class UnixSocketOf : public testing::TestWithParam<AddressCase> {};

} // namespace

TEST_P(UnixSocketOf, TakesTheFirstUnixSocketOfTheList) {
    EXPECT_EQ(BusProbe::unixSocketOf(GetParam().address), GetParam().socket);
}

// Escaped expects percent-decoding, %20 to a space and %2c to a comma. Abstract expects a leading
// NUL byte, which marks the Linux abstract namespace. Its QByteArray is built with an explicit
// size of 12 (the NUL plus eleven characters) because a plain literal would stop at the NUL.
// TcpFirst shows that an entry before the semicolon that is not unix is skipped.
INSTANTIATE_TEST_SUITE_P(
    Addresses, UnixSocketOf,
    testing::Values(
        AddressCase{"Path", u"unix:path=/run/user/1000/bus"_s, "/run/user/1000/bus"},
        AddressCase{"PathWithGuid", u"unix:path=/tmp/bus,guid=0123abcd"_s, "/tmp/bus"},
        AddressCase{"GuidFirst", u"unix:guid=0123abcd,path=/tmp/bus"_s, "/tmp/bus"},
        AddressCase{"Escaped", u"unix:path=/tmp/a%20b%2cc"_s, "/tmp/a b,c"},
        AddressCase{"Abstract", u"unix:abstract=/tmp/dbus-x"_s, QByteArray("\0/tmp/dbus-x", 12)},
        AddressCase{"TcpFirst", u"tcp:host=localhost,port=1;unix:path=/tmp/bus"_s, "/tmp/bus"},
        AddressCase{"TcpOnly", u"tcp:host=localhost,port=1"_s, QByteArray()},
        AddressCase{"Empty", u""_s, QByteArray()},
        AddressCase{"Garbage", u"nonsense"_s, QByteArray()}),
    [](const testing::TestParamInfo<AddressCase> &info) { return std::string(info.param.name); });

// An empty address and a unix path with no socket behind it both count as Absent. A tcp address,
// tested next, is Failed instead.
TEST(BusProbe, NoAddressOrNoSocketIsAnAbsentBus) {
    EXPECT_EQ(BusProbe::probe(QString(), 1000).result, BusProbe::Result::Absent);
    EXPECT_EQ(BusProbe::probe(QStringLiteral("unix:path=/nonexistent/zelk-bus"), 1000).result,
              BusProbe::Result::Absent);
}

TEST(BusProbe, AnAddressWithoutAUnixSocketIsNotTried) {
    const BusProbe::Outcome outcome =
        BusProbe::probe(QStringLiteral("tcp:host=localhost,port=1"), 1000);
    EXPECT_EQ(outcome.result, BusProbe::Result::Failed);
    EXPECT_TRUE(outcome.detail.contains(QStringLiteral("not the address of a unix socket")));
}

// The fixed bytes of the Hello call: a little-endian method call with no
// body and four header fields, padded to a multiple of eight.
TEST(BusProbe, HelloIsAWellFormedMethodCall) {
    const QByteArray hello = BusProbe::helloMessage();
    ASSERT_GE(hello.size(), 16);
    // 'l' marks little-endian, followed by message type 1 (method call), flags 0 and protocol
    // version 1.
    EXPECT_EQ(hello.left(4), QByteArray("l\1\0\1", 4));
    EXPECT_EQ(hello.size() % 8, 0);
    // Bytes 12 to 15 hold the little-endian length of the header-field array. The top byte is
    // widened to quint32 before the shift because quint8 promotes to int, and a value of 128 or
    // more shifted by 24 would overflow it.
    const quint32 fieldsLength = quint8(hello[12]) | quint8(hello[13]) << 8 |
                                 quint8(hello[14]) << 16 | quint32(quint8(hello[15])) << 24;
    // The fields end within the last eight bytes, before the padding.
    EXPECT_LE(16 + fieldsLength, quint32(hello.size()));
    // With the check above: for 105 bytes of fields in a 128-byte message, 16 + 105 = 121 must lie
    // in (120, 128], so at most seven bytes of padding follow.
    EXPECT_GT(16 + fieldsLength, quint32(hello.size() - 8));
    EXPECT_TRUE(hello.contains("Hello"));
    EXPECT_TRUE(hello.contains("/org/freedesktop/DBus"));
}
