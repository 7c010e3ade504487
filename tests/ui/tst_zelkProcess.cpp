// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniLines.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The real program, started from a copy in a folder of its own (it keeps
// zelk.ini beside itself), on the offscreen platform. It never gets near a
// countdown here.
class tst_zelkProcess : public QObject {
    Q_OBJECT

private:
    // Whether the process has a handler for signalNumber yet, from the mask of
    // caught signals in /proc/<pid>/status. Zelk installs its handlers once
    // its window is set up, so this also says that start-up is over.
    static bool catches(qint64 pid, int signalNumber) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly)) {
            return false;
        }
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("SigCgt:")) {
                const quint64 mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
                return (mask >> (signalNumber - 1)) & 1;
            }
        }
        return false;
    }

    // sessionBus: another session bus address than the test environment's.
    static bool startCopy(QProcess &process, const QTemporaryDir &folder,
                          const QString &sessionBus = QString(), int timeoutMs = 10000) {
        const QString copy = folder.filePath(QStringLiteral("zelk"));
        if (!QFile::exists(copy) && !QFile::copy(QStringLiteral(ZELK_BINARY), copy)) {
            return false;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Zelk itself takes xcb wherever DISPLAY is set, unless told otherwise.
        environment.insert(QStringLiteral("ZELK_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Without a session bus Zelk locks a file there: a folder of the
        // test's own keeps tests that run side by side apart.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        if (!sessionBus.isEmpty()) {
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus);
        }
        process.setProcessEnvironment(environment);
        process.setProgram(copy);
        process.start();
        if (!process.waitForStarted(10000)) {
            return false;
        }
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            if (catches(process.processId(), SIGTERM)) {
                return true;
            }
            QTest::qWait(20);
        }
        return false;
    }

    static bool endsCleanly(QProcess &process) {
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    // The name as printf(1) escapes, so that a shell makes the bytes and no
    // text conversion comes between the test and the program's path.
    static QByteArray octalEscaped(const QByteArray &name) {
        QByteArray escaped;
        for (const char byte : name) {
            escaped += '\\' + QByteArray::number(static_cast<unsigned char>(byte), 8);
        }
        return escaped;
    }

    // A unix socket that takes connections (the kernel queues them) and never
    // reads or writes a byte: a session bus that does not answer. -1 on error.
    static int listenSilently(const QByteArray &path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd < 0 || path.size() >= static_cast<int>(sizeof address.sun_path)) {
            return -1;
        }
        std::memcpy(address.sun_path, path.constData(), path.size());
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(fd, 16) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    QTemporaryDir m_locales;
    bool m_shiftJisLocale = false;

private Q_SLOTS:
    void initTestCase() {
        QProcess make;
        make.start(QStringLiteral(ZELK_TEST_SUPPORT_DIR "/make-sjis-locale.sh"),
                   {m_locales.path()});
        m_shiftJisLocale = make.waitForFinished(60000) &&
                           make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0;
        if (!m_shiftJisLocale) {
            qWarning("no ja_JP.SJIS locale: %s", make.readAllStandardError().constData());
        }
    }

    // The program's folder has a name that is no valid text in the locale's
    // character set, or one that is: zelk.ini is found and saved either way.
    void findsAndSavesInAFolderWithAnyName_data() {
        QTest::addColumn<QByteArray>("folderName");
        QTest::addColumn<QString>("locale");
        // 表 in Shift_JIS ends in 0x5C, the byte of "\".
        QTest::newRow("Shift_JIS name, UTF-8 locale") << QByteArray("\x95\x5c") << "C.UTF-8";
        QTest::newRow("Latin-1 name, UTF-8 locale") << QByteArray("caf\xe9") << "C.UTF-8";
        QTest::newRow("Shift_JIS name, Shift_JIS locale") << QByteArray("\x95\x5c") << "ja_JP.SJIS";
        QTest::newRow("UTF-8 name, Shift_JIS locale") << QByteArray("\xe8\xa1\xa8") << "ja_JP.SJIS";
        QTest::newRow("stray byte, Shift_JIS locale") << QByteArray("a\xff") << "ja_JP.SJIS";
    }

    void findsAndSavesInAFolderWithAnyName() {
        QFETCH(QByteArray, folderName);
        QFETCH(QString, locale);
        if (locale == QStringLiteral("ja_JP.SJIS") && !m_shiftJisLocale) {
            QSKIP("the ja_JP.SJIS locale cannot be made here (see the warning above)");
        }
        QTemporaryDir parent;
        // QTemporaryDir cannot remove a name that is no valid text.
        const auto removeAll = qScopeGuard([&parent] {
            QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), parent.path()});
        });
        const QByteArray folder = QFile::encodeName(parent.path()) + '/' + folderName;
        QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        const QByteArray program = folder + "/zelk";
        const QByteArray ini = folder + "/zelk.ini";
        TestFiles::write(program, TestFiles::readAll(ZELK_BINARY));
        QCOMPARE(::chmod(program.constData(), 0755), 0);
        TestFiles::write(ini, "[Option]\r\nIntervalSec= 7\r\nHowToExit= 3\r\n");

        QProcess zelk;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Zelk itself takes xcb wherever DISPLAY is set, unless told otherwise.
        environment.insert(QStringLiteral("ZELK_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LC_ALL"), locale);
        environment.insert(QStringLiteral("LOCPATH"), m_locales.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), parent.path());
        zelk.setProcessEnvironment(environment);
        zelk.setWorkingDirectory(parent.path());
        zelk.setProgram(QStringLiteral("/bin/sh"));
        zelk.setArguments(
            {QStringLiteral("-c"), QStringLiteral("exec \"./$(printf '%1')/zelk\"")
                                       .arg(QString::fromLatin1(octalEscaped(folderName)))});
        zelk.start();
        QVERIFY(zelk.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(catches(zelk.processId(), SIGTERM), 10000);
        zelk.terminate();
        QVERIFY2(endsCleanly(zelk), zelk.readAllStandardError().constData());

        const QByteArray saved = TestFiles::readAll(ini);
        for (const char *line : {"IntervalSec= 7\r\n", "HowToExit= 3\r\n", "PosLeft=", "PosTop="}) {
            QVERIFY2(saved.contains(line), saved.constData());
        }
        QCOMPARE(saved.count("[Option]"), 1);
    }

    void savesOnATerminationSignal_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void savesOnATerminationSignal() {
        QFETCH(int, signalNumber);
        QTemporaryDir folder;
        QProcess zelk;
        QVERIFY(startCopy(zelk, folder));
        QCOMPARE(::kill(zelk.processId(), signalNumber), 0);
        QVERIFY(endsCleanly(zelk));
        const QStringList lines = iniLines(folder.filePath(QStringLiteral("zelk.ini")));
        const QStringList expected = {u"[MainWindow]"_s,      u"[Option]"_s,
                                      u"IntervalSec= 3"_s,    u"StartExitSec= 10"_s,
                                      u"StartExitRate= 15"_s, u"CountDownSec= 10"_s,
                                      u"HowToExit= 1"_s,      u"ForceExit=1"_s};
        for (const QString &line : expected) {
            QVERIFY2(lines.contains(line), qPrintable(line));
        }
        for (const char *key : {"PosLeft=", "PosTop="}) {
            const QRegularExpression written(u"^%1( |-)\\d+$"_s.arg(QLatin1StringView(key)));
            QVERIFY2(!lines.filter(written).isEmpty(), key);
        }
    }

    // The single-instance check waits for the session bus only for a few
    // seconds; a bus that never answers must not keep the window away.
    void startsAloneOnASilentSessionBus() {
        QTemporaryDir folder;
        const QByteArray socketPath = QFile::encodeName(folder.filePath(QStringLiteral("bus")));
        const int silentBus = listenSilently(socketPath);
        QVERIFY(silentBus >= 0);
        const auto closeBus = qScopeGuard([silentBus] { ::close(silentBus); });
        QProcess zelk;
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(startCopy(zelk, folder,
                           QStringLiteral("unix:path=") + QFile::decodeName(socketPath), 8000),
                 "no window within 8 s");
        qInfo("the window was set up after %lld ms", clock.elapsed());
        zelk.terminate();
        QVERIFY2(endsCleanly(zelk), zelk.readAllStandardError().constData());
        QVERIFY(iniLines(folder.filePath(QStringLiteral("zelk.ini"))).contains(u"[Option]"_s));
    }

    void settingsSurviveARestart() {
        QTemporaryDir folder;
        const QString ini = folder.filePath(QStringLiteral("zelk.ini"));
        TestFiles::write(ini,
                         "[MainWindow]\nPosLeft= 1500\nPosTop=-120\n[Option]\nIntervalSec= 7\n"
                         "StartExitSec= 120\nStartExitRate= 5\nCountDownSec= 30\nHowToExit= 3\n"
                         "ForceExit=0\n");
        for (int run = 0; run < 2; ++run) {
            QProcess zelk;
            QVERIFY(startCopy(zelk, folder));
            zelk.terminate();
            QVERIFY(endsCleanly(zelk));
        }
        const QStringList lines = iniLines(ini);
        const QStringList expected = {u"PosLeft= 1500"_s,    u"PosTop=-120"_s,
                                      u"IntervalSec= 7"_s,   u"StartExitSec= 120"_s,
                                      u"StartExitRate= 5"_s, u"CountDownSec= 30"_s,
                                      u"HowToExit= 3"_s,     u"ForceExit=0"_s};
        for (const QString &line : expected) {
            QVERIFY2(lines.contains(line), qPrintable(line));
        }
    }
};

QTEST_MAIN(tst_zelkProcess)
#include "tst_zelkProcess.moc"
