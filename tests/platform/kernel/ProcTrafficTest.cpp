// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/ProcDiskStats.h"
#include "platform/kernel/ProcNetDev.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

using platform::DeviceCounters;
using platform::ProcDiskStats;
using platform::ProcNetDev;
using platform::Traffic;
using platform::TrafficSource;

namespace {

// Reads a whole fixture file from the platform folder under ZELK_TEST_FIXTURE_DIR. A missing file
// is reported with ADD_FAILURE, which does not stop the test, and an empty array is returned. The
// case then goes on and fails at its comparison, not inside this helper.
QByteArray fixture(const std::string &name) {
    QFile file(QStringLiteral(ZELK_TEST_FIXTURE_DIR "/platform/") + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << name;
        return {};
    }
    return file.readAll();
}

// Chooses which of the two kernel file parsers a case exercises.
enum class Reader { NetDev, DiskStats };

// Returns either reader behind the shared TrafficSource interface, so bytesBetween can drive both
// kinds the same way.
std::unique_ptr<TrafficSource> readerOf(Reader reader, const QString &path) {
    if (reader == Reader::NetDev) {
        return std::make_unique<ProcNetDev>(path);
    }
    return std::make_unique<ProcDiskStats>(path);
}

// A stand-in for /proc/net/dev or /proc/diskstats, rewritten in place between
// readings, as the reader keeps the file open.
class TrafficFixture {
protected:
    void install(const QByteArray &content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }

    // Creates the reader first and then installs "before". The first reading has nothing to
    // compare with, so it must be empty and only records the counters. The second reading, after
    // "after" is installed, gives the bytes that moved between the two, or nullopt when the reader
    // declines to give a reading.
    std::optional<std::uint64_t> bytesBetween(Reader reader, const QByteArray &before,
                                              const QByteArray &after) {
        const std::unique_ptr<TrafficSource> source = readerOf(reader, path);
        install(before);
        EXPECT_EQ(source->readSincePrevious(), std::nullopt) << "nothing to compare with yet";
        install(after);
        const std::optional<Traffic> traffic = source->readSincePrevious();
        // Elapsed time is checked only when there is a reading; a nullopt case has no time to
        // check.
        if (traffic) {
            EXPECT_GT(traffic->elapsed.count(), 0);
        }
        return traffic ? std::optional<std::uint64_t>(traffic->bytes) : std::nullopt;
    }

    QTemporaryDir tempDir;
    // Members are initialised in declaration order, so tempDir already exists when path is built
    // inside it.
    QString path = tempDir.filePath(QStringLiteral("stand-in"));
};

// A nullopt expectedBytes means the reader must give no reading at all for that pair of files,
// which is not the same as a reading of 0.
struct TrafficCase {
    const char *fixture; // a folder with the readings "before" and "after"
    Reader reader;
    std::optional<std::uint64_t> expectedBytes;
};

// gtest calls this to name a failing case by its fixture folder, instead of dumping the struct's
// raw bytes.
void PrintTo(const TrafficCase &trafficCase, std::ostream *out) {
    *out << trafficCase.fixture;
}

class ProcTrafficTest : public TrafficFixture, public testing::TestWithParam<TrafficCase> {};

// Each case loads the two readings from "<folder>/before" and "<folder>/after".
TEST_P(ProcTrafficTest, CountsTheBytesThatMovedOnceAndOnlyWhereTheyCount) {
    const std::string name = GetParam().fixture;
    EXPECT_EQ(bytesBetween(GetParam().reader, fixture(name + "/before"), fixture(name + "/after")),
              GetParam().expectedBytes);
}

// Each folder's readings say in their comments what happened in between.
INSTANTIATE_TEST_SUITE_P(Fixtures, ProcTrafficTest,
                         testing::Values(
                             // 2 MB in and 50 KB out on eth0, 1 KB on the wireless; the loopback's
                             // traffic never leaves the machine.
                             TrafficCase{"net-dev/typical", Reader::NetDev, 2051000},
                             TrafficCase{"net-dev/loopback-only", Reader::NetDev, 0},
                             // An interface that came up or went in between: what moved on it
                             // cannot be told, so nothing is.
                             TrafficCase{"net-dev/interface-appears", Reader::NetDev, std::nullopt},
                             TrafficCase{"net-dev/interface-vanishes", Reader::NetDev,
                                         std::nullopt},
                             // A counter that went back (it wrapped at 32 bits, or the interface
                             // was replaced): no reading rather than a guess.
                             TrafficCase{"net-dev/counter-backwards", Reader::NetDev, std::nullopt},
                             TrafficCase{"net-dev/wrapped", Reader::NetDev, std::nullopt},
                             // A name too long to leave a blank before the counters.
                             TrafficCase{"net-dev/long-name", Reader::NetDev, 4000},
                             // Only whole disks: not their partitions, not the device mapper or
                             // software RAID stacked on them, not loop devices or zram.
                             TrafficCase{"diskstats/laptop", Reader::DiskStats, 2100 * 512},
                             TrafficCase{"diskstats/desktop", Reader::DiskStats, 42000 * 512},
                             TrafficCase{"diskstats/mmc", Reader::DiskStats, 100 * 512},
                             TrafficCase{"diskstats/disk-appears", Reader::DiskStats, std::nullopt},
                             // A read that ends within a line, in its counters or before its
                             // line break.
                             TrafficCase{"net-dev/cut-short", Reader::NetDev, std::nullopt},
                             TrafficCase{"diskstats/cut-short", Reader::DiskStats, std::nullopt},
                             TrafficCase{"diskstats/backwards", Reader::DiskStats, std::nullopt},
                             TrafficCase{"diskstats/discards", Reader::DiskStats, 0}),
                         [](const testing::TestParamInfo<TrafficCase> &info) {
                             // gtest allows only letters, digits and '_' in generated names, so
                             // "net-dev/long-name" becomes "net_dev_long_name".
                             std::string name = info.param.fixture;
                             std::replace(name.begin(), name.end(), '-', '_');
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

// content goes straight to the static parse functions, with no file involved; readable is the
// result the parser must return.
struct FormatCase {
    const char *name;
    Reader reader;
    const char *content;
    bool readable;
};

void PrintTo(const FormatCase &formatCase, std::ostream *out) {
    *out << formatCase.name;
}

class ProcTrafficFormatTest : public testing::TestWithParam<FormatCase> {};

// The two heading lines of the net file and no interface. The cases show that these two lines
// alone make a readable, empty file.
constexpr char netHeadings[] = "Inter-|   Receive |  Transmit\n face |bytes packets|bytes\n";

// reading and names are fresh for each case. names is passed only to ProcDiskStats::parse, which
// takes it as an extra argument; the net parser takes just the text and the reading.
TEST_P(ProcTrafficFormatTest, OnlyTheKernelsFormatIsAccepted) {
    DeviceCounters::Reading reading;
    std::vector<std::string_view> names;
    const std::string_view content = GetParam().content;
    const bool readable = GetParam().reader == Reader::NetDev
                              ? ProcNetDev::parse(content, reading)
                              : ProcDiskStats::parse(content, reading, names);
    EXPECT_EQ(readable, GetParam().readable);
}

// The cases set these rules. A net file needs both heading lines, a name before a colon, and
// sixteen counters; fifteen fail. A disk file may be empty and needs major, minor and name; eleven
// counters are enough and ten are not. Neither parser accepts a last line without its line break,
// or a negative or non-numeric counter. NetSumTooLarge adds 2^64-1 received bytes to 1 sent byte.
// DiskBytesTooLarge has 2^55 sectors read, which at 512 bytes each is 2^64. Both sums pass 64 bits
// and are rejected.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProcTrafficFormatTest,
    testing::Values(
        FormatCase{"NetOnlyHeadings", Reader::NetDev, netHeadings, true},
        FormatCase{"NetNoHeadings", Reader::NetDev,
                   "  eth0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n", false},
        FormatCase{"NetOneHeading", Reader::NetDev,
                   " face |\n  eth0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n", false},
        FormatCase{"NetEmpty", Reader::NetDev, "", false},
        FormatCase{"NetNoColon", Reader::NetDev, "Inter-|\n face |\n  eth0 1 2 3 4 5 6 7 8 9\n",
                   false},
        FormatCase{"NetEightCounters", Reader::NetDev,
                   "Inter-|\n face |\n  eth0: 1 2 3 4 5 6 7 8\n", false},
        FormatCase{"NetFifteenCounters", Reader::NetDev,
                   "Inter-|\n face |\n  eth0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n", false},
        FormatCase{"NetSixteenCounters", Reader::NetDev,
                   "Inter-|\n face |\n  eth0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n", true},
        FormatCase{"NetNoFinalLineBreak", Reader::NetDev,
                   "Inter-|\n face |\n  eth0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", false},
        FormatCase{"NetNoName", Reader::NetDev, "Inter-|\n face |\n  : 1 2 3 4 5 6 7 8 9\n", false},
        FormatCase{"NetNegative", Reader::NetDev, "Inter-|\n face |\n  eth0: -1 2 3 4 5 6 7 8 9\n",
                   false},
        FormatCase{"NetSumTooLarge", Reader::NetDev,
                   "Inter-|\n face |\n  eth0: 18446744073709551615 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n",
                   false},
        FormatCase{"DiskEmpty", Reader::DiskStats, "", true},
        FormatCase{"DiskOldElevenCounters", Reader::DiskStats,
                   "   8       0 sda 1 2 3 4 5 6 7 8 9 10 11\n", true},
        FormatCase{"DiskTenCounters", Reader::DiskStats, "   8       0 sda 1 2 3 4 5 6 7 8 9 10\n",
                   false},
        FormatCase{"DiskNoFinalLineBreak", Reader::DiskStats,
                   "   8       0 sda 1 2 3 4 5 6 7 8 9 10 11", false},
        FormatCase{"DiskNoName", Reader::DiskStats, "   8       0\n", false},
        FormatCase{"DiskNoMinor", Reader::DiskStats, "   8 sda 1 2 3 4 5 6 7 8 9 10 11\n", false},
        FormatCase{"DiskWord", Reader::DiskStats, "   8       0 sda 1 2 x 4 5 6 7 8 9 10 11\n",
                   false},
        FormatCase{"DiskBytesTooLarge", Reader::DiskStats,
                   "   8       0 sda 0 0 36028797018963968 0 0 0 0 0 0 0 0\n", false}),
    [](const testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

// before lists the names that came earlier in the disk file, because whether a name is a partition
// depends on them.
struct LeftOutCase {
    const char *name;
    std::vector<std::string_view> before;
    bool leftOut;
};

void PrintTo(const LeftOutCase &leftOutCase, std::ostream *out) {
    *out << leftOutCase.name;
}

class DiskLeftOutTest : public testing::TestWithParam<LeftOutCase> {};

// isLeftOut decides from the name and the earlier names alone; no file is read.
TEST_P(DiskLeftOutTest, PartitionsAndStackedDevicesAreLeftOut) {
    EXPECT_EQ(ProcDiskStats::isLeftOut(GetParam().name, GetParam().before), GetParam().leftOut);
}

// A name counts as a partition only when an earlier name plus digits gives it. If that earlier
// name ends in a digit, it needs a "p" before the digits. So vda1 is kept when vda was not listed,
// and sdaa and nvme0n12 are kept. Loop, ram, zram, dm, md, drbd, bcache and zd devices are left
// out whatever came before. "mdisk" is kept, so matching its first letters alone does not leave a
// name out.
INSTANTIATE_TEST_SUITE_P(
    Names, DiskLeftOutTest,
    testing::Values(LeftOutCase{"sda", {}, false}, LeftOutCase{"sda1", {"sda"}, true},
                    LeftOutCase{"sda15", {"sda", "sda1"}, true},
                    // The 27th SCSI disk is no partition of the first.
                    LeftOutCase{"sdaa", {"sda"}, false}, LeftOutCase{"nvme0n1", {}, false},
                    LeftOutCase{"nvme0n1p2", {"nvme0n1"}, true},
                    // Without its "p", no partition of a name that ends in a digit.
                    LeftOutCase{"nvme0n12", {"nvme0n1"}, false},
                    LeftOutCase{"mmcblk0p1", {"mmcblk0"}, true},
                    LeftOutCase{"mmcblk0boot0", {"mmcblk0"}, false},
                    // A partition is told by its disk listed before it.
                    LeftOutCase{"vda1", {}, false}, LeftOutCase{"vda1", {"vda"}, true},
                    LeftOutCase{"loop0", {}, true}, LeftOutCase{"ram0", {}, true},
                    LeftOutCase{"zram0", {}, true}, LeftOutCase{"dm-3", {}, true},
                    LeftOutCase{"md127", {}, true}, LeftOutCase{"drbd0", {}, true},
                    LeftOutCase{"bcache0", {}, true}, LeftOutCase{"zd16", {}, true},
                    LeftOutCase{"mdisk", {}, false}, LeftOutCase{"sr0", {}, false}),
    [](const testing::TestParamInfo<LeftOutCase> &info) {
        // Cases that share a name, such as vda1 with and without vda listed, get "_after" when
        // before is not empty, so their test names stay unique. The '-' in "dm-3" becomes '_'.
        std::string name = info.param.name + std::string(info.param.before.empty() ? "" : "_after");
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The time between two readings is taken as they are read.
TEST(ProcTrafficTimeTest, ElapsedTimeIsTheTimeBetweenTheReadings) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dev"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The same content stays in place for both readings, so the bytes between them must be 0.
    file.write(fixture("net-dev/typical/before"));
    file.close();
    ProcNetDev reader(path);
    // The first reading only records the counters and the time.
    reader.readSincePrevious();
    // A 50 ms pause between the calls. Elapsed must be at least this long, which shows the time
    // comes from the two calls and not from the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::optional<Traffic> traffic = reader.readSincePrevious();
    ASSERT_TRUE(traffic);
    EXPECT_EQ(traffic->bytes, 0u);
    EXPECT_GE(traffic->elapsed, std::chrono::milliseconds(50));
}

// Each reader is asked twice. The second call would have a previous reading if the first had
// recorded one, and it must still give none.
TEST(ProcTrafficFileTest, MissingFileGivesNoReading) {
    ProcNetDev net(QStringLiteral(ZELK_TEST_FIXTURE_DIR "/no-such-file"));
    ProcDiskStats disks(QStringLiteral(ZELK_TEST_FIXTURE_DIR "/no-such-file"));
    for (int reading = 0; reading < 2; ++reading) {
        EXPECT_EQ(net.readSincePrevious(), std::nullopt);
        EXPECT_EQ(disks.readSincePrevious(), std::nullopt);
    }
}

// Default-constructed readers read the machine's own files. Real counters move, so only the
// existence of a second reading is checked, not its value.
TEST(ProcTrafficFileTest, RealFilesAreRead) {
    ProcNetDev net;
    ProcDiskStats disks;
    net.readSincePrevious();
    disks.readSincePrevious();
    EXPECT_TRUE(net.readSincePrevious());
    EXPECT_TRUE(disks.readSincePrevious());
}

} // namespace
