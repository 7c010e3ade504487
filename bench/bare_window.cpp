// The baseline for the footprint benchmark: a bare Qt Widgets window of the
// main window's size (2040 x 1275 twips = 136 x 85 pixels at 96 DPI), titled
// "BareWindow", doing nothing.
//   bare_window [--wake] [TEXT]
// Given a text, the window shows it in a label: what drawing any text costs
// (the font system, the shaping and the glyphs), which the bare window never
// pays and Zelk cannot avoid. With --wake, the window wakes as often as Zelk's
// monitor does at the defaults (a 2500 ms timer, then a 500 ms window) and
// does nothing else: what the wake-ups alone cost on this machine.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("BareWindow"));
    window.setFixedSize(136, 85);
    int textArgument = 1;
    QTimer interval;
    QTimer measuringWindow;
    if (argc > 1 && qstrcmp(argv[1], "--wake") == 0) {
        ++textArgument;
        interval.setInterval(2500);
        measuringWindow.setSingleShot(true);
        measuringWindow.setTimerType(Qt::PreciseTimer);
        measuringWindow.setInterval(500);
        QObject::connect(&interval, &QTimer::timeout, [&] {
            interval.stop();
            measuringWindow.start();
        });
        QObject::connect(&measuringWindow, &QTimer::timeout, [&] { interval.start(); });
        interval.start();
    }
    if (argc > textArgument) {
        auto *label = new QLabel(QString::fromLocal8Bit(argv[textArgument]), &window);
        label->move(8, 8);
    }
    window.show();
    return app.exec();
}
