// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/ProcDiskStats.h"
#include "platform/kernel/ProcNetDev.h"
#include "platform/kernel/ProcStatLoad.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using platform::ProcDiskStats;
using platform::ProcNetDev;
using platform::ProcStatLoad;

namespace {

QByteArray fixture(const QString &name) {
    return TestFiles::readAll(QString(QStringLiteral(ZELK_TEST_FIXTURE_DIR "/") + name));
}

// The lines the readers give the log while a test runs, as they go to
// standard error.
class LogLines {
public:
    LogLines() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { s_lines << text; });
    }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    static QStringList lines() { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// One of the readers over a stand-in file; whether a reading was had.
class Reader {
public:
    virtual ~Reader() = default;
    virtual bool read() = 0;
};

template <typename Source> class ReaderOf : public Reader {
public:
    explicit ReaderOf(const QString &path) : m_source(path) {}
    bool read() override { return m_source.readSincePrevious().has_value(); }

private:
    Source m_source;
};

enum class Kind { NetDev, DiskStats, Stat };

std::unique_ptr<Reader> readerOf(Kind kind, const QString &path) {
    switch (kind) {
    case Kind::NetDev:
        return std::make_unique<ReaderOf<ProcNetDev>>(path);
    case Kind::DiskStats:
        return std::make_unique<ReaderOf<ProcDiskStats>>(path);
    case Kind::Stat:
        break;
    }
    return std::make_unique<ReaderOf<ProcStatLoad>>(path);
}

struct ByTurnsCase {
    const char *name;
    Kind kind;
    const char *fixture; // a folder with the readings "first" and "second"
    const char *logLine;
};

void PrintTo(const ByTurnsCase &byTurns, std::ostream *out) {
    *out << byTurns.name;
}

class DeviceChangeTest : public testing::TestWithParam<ByTurnsCase> {
protected:
    void install(const QByteArray &content) { TestFiles::write(path, content); }

    QTemporaryDir tempDir;
    QString path = tempDir.filePath(QStringLiteral("stand-in"));
};

// A device that is there in every other reading (a VPN interface renamed at
// each reconnection, a disk that is sdb and sdc by turns, a busy processor
// whose line is missing every other time): no reading is had while it flaps,
// so what moves on it holds the count, and the log names it once.
TEST_P(DeviceChangeTest, DeviceThatComesAndGoesLeavesEveryReadingUnknown) {
    const QString folder = QString::fromUtf8(GetParam().fixture);
    const QByteArray first = fixture(folder + QStringLiteral("/first"));
    const QByteArray second = fixture(folder + QStringLiteral("/second"));
    const LogLines log;
    install(first);
    const std::unique_ptr<Reader> reader = readerOf(GetParam().kind, path);
    reader->read();
    for (int reading = 1; reading <= 6; ++reading) {
        install(reading % 2 == 1 ? second : first);
        EXPECT_FALSE(reader->read()) << "reading " << reading;
    }
    EXPECT_EQ(log.lines(), QStringList{u"zelk: "_s + QString::fromUtf8(GetParam().logLine)});

    // Once the devices have held still for a reading, a new change is told
    // anew.
    install(first);
    reader->read();
    install(second);
    EXPECT_FALSE(reader->read());
    EXPECT_EQ(log.lines().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DeviceChangeTest,
    testing::Values(
        ByTurnsCase{"TunnelRenamed", Kind::NetDev, "platform/net-dev/tun-by-turns",
                    "network: device tun1 appeared, tun0 went away; this reading is not counted"},
        // Every other read of /proc/net/dev ends, on a whole line, before the
        // interface that moves.
        ByTurnsCase{"BusyLineMissing", Kind::NetDev, "platform/net-dev/busy-line-missing",
                    "network: device eth0 went away; this reading is not counted"},
        ByTurnsCase{"DiskRenamed", Kind::DiskStats, "platform/diskstats/sdb-sdc-by-turns",
                    "disk: device sdc appeared, sdb went away; this reading is not counted"},
        ByTurnsCase{"ProcessorMissing", Kind::Stat, "core/proc-stat/busy-cpu-missing",
                    "processor: cpu1 went away; this reading is not counted"}),
    [](const testing::TestParamInfo<ByTurnsCase> &info) { return std::string(info.param.name); });

} // namespace
