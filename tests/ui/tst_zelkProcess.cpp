#include "IniLines.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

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

    static bool startCopy(QProcess &process, const QTemporaryDir &folder) {
        const QString copy = folder.filePath(QStringLiteral("zelk"));
        if (!QFile::exists(copy) && !QFile::copy(QStringLiteral(ZELK_BINARY), copy)) {
            return false;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setProgram(copy);
        process.start();
        if (!process.waitForStarted(10000)) {
            return false;
        }
        for (int waited = 0; waited < 10000; waited += 20) {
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

private slots:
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
        const QStringList expected = {"[MainWindow]",     "[Option]",          "IntervalSec= 3",
                                      "StartExitSec= 10", "StartExitRate= 15", "CountDownSec= 10",
                                      "HowToExit= 1",     "ForceExit=1"};
        for (const QString &line : expected) {
            QVERIFY2(lines.contains(line), qPrintable(line));
        }
        for (const char *key : {"PosLeft=", "PosTop="}) {
            QVERIFY2(!lines.filter(QRegularExpression(QStringLiteral("^%1( |-)\\d+$").arg(key)))
                          .isEmpty(),
                     key);
        }
    }

    void settingsSurviveARestart() {
        QTemporaryDir folder;
        const QString ini = folder.filePath(QStringLiteral("zelk.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[MainWindow]\nPosLeft= 1500\nPosTop=-120\n[Option]\nIntervalSec= 7\n"
                   "StartExitSec= 120\nStartExitRate= 5\nCountDownSec= 30\nHowToExit= 3\n"
                   "ForceExit=0\n");
        file.close();
        for (int run = 0; run < 2; ++run) {
            QProcess zelk;
            QVERIFY(startCopy(zelk, folder));
            zelk.terminate();
            QVERIFY(endsCleanly(zelk));
        }
        const QStringList lines = iniLines(ini);
        const QStringList expected = {"PosLeft= 1500",     "PosTop=-120",      "IntervalSec= 7",
                                      "StartExitSec= 120", "StartExitRate= 5", "CountDownSec= 30",
                                      "HowToExit= 3",      "ForceExit=0"};
        for (const QString &line : expected) {
            QVERIFY2(lines.contains(line), qPrintable(line));
        }
    }
};

QTEST_MAIN(tst_zelkProcess)
#include "tst_zelkProcess.moc"
