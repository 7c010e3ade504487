// The baseline for the footprint benchmark: a bare Qt Widgets window of the
// main window's size (2040 x 1275 twips = 136 x 85 pixels at 96 DPI), titled
// "BareWindow", doing nothing.
//   bare_window [TEXT]
// Given a text, the window shows it in a label: what drawing any text costs
// (the font system, the shaping and the glyphs), which the bare window never
// pays and Zelk cannot avoid.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("BareWindow"));
    window.setFixedSize(136, 85);
    if (argc > 1) {
        auto *label = new QLabel(QString::fromLocal8Bit(argv[1]), &window);
        label->move(8, 8);
    }
    window.show();
    return app.exec();
}
