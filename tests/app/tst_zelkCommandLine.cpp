// SPDX-License-Identifier: GPL-3.0-or-later
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// The real program asked for help or its version, or given a wrong command
// line, with no display at all: it must answer without reaching for one.
class tst_zelkCommandLine : public QObject {
    Q_OBJECT

    // An empty start stands for no output at all.
    static bool startsWithOrIsEmpty(const QString &text, const QString &start) {
        // An empty expected start demands empty text, since every text starts with the empty
        // string.
        return start.isEmpty() ? text.isEmpty() : text.startsWith(start);
    }

private Q_SLOTS:
    void answersWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QString>("outputStart");
        QTest::addColumn<QString>("errorStart");

        // The expected output of "help" is only the first line of the usage.
        QTest::newRow("help") << QStringList{u"--help"_s} << 0
                              << "Usage: zelk [--arm | --disarm | --status | --help | --version]\n"
                              << "";
        QTest::newRow("version") << QStringList{u"--version"_s} << 0 << "zelk 0.5.6\n"
                                 << "";
        QTest::newRow("unknown option") << QStringList{u"--frobnicate"_s} << 2 << ""
                                        << "zelk: Unknown option 'frobnicate'.\nUsage: zelk [--arm "
                                           "| --disarm | --status | --help | --version]\n";
        QTest::newRow("argument") << QStringList{u"now"_s} << 2 << ""
                                  << "zelk: unexpected argument 'now'.\nUsage: zelk";
    }

    void answersWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitStatus);
        QFETCH(QString, outputStart);
        QFETCH(QString, errorStart);

        // With no display variables and the platform forced to xcb, reaching for a display during
        // startup would fail, so the run shows that these answers come first.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess zelk;
        zelk.setProcessEnvironment(environment);
        zelk.start(QStringLiteral(ZELK_BINARY), arguments);
        // A run that hangs, for example one waiting for a display, fails here after ten seconds.
        QVERIFY(zelk.waitForFinished(10000));
        const QString output = QString::fromUtf8(zelk.readAllStandardOutput());
        const QString error = QString::fromUtf8(zelk.readAllStandardError());

        // A normal exit rules out the abort Qt performs when it cannot open its platform.
        QCOMPARE(zelk.exitStatus(), QProcess::NormalExit);
        QCOMPARE(zelk.exitCode(), exitStatus);
        // The version is checked whole, not only by its start.
        if (arguments == QStringList{u"--version"_s}) {
            QCOMPARE(output, outputStart);
        }
        QVERIFY2(startsWithOrIsEmpty(output, outputStart), qPrintable(output));
        QVERIFY2(startsWithOrIsEmpty(error, errorStart), qPrintable(error));
    }
};

// The test needs no display itself: it runs on a QCoreApplication and only starts the program
// under test.
QTEST_GUILESS_MAIN(tst_zelkCommandLine)
#include "tst_zelkCommandLine.moc"
