// The baseline for the footprint benchmark: a bare Qt Widgets window of the
// main window's size (2040 x 1275 twips = 136 x 85 pixels at 96 DPI), titled
// "BareWindow", doing nothing.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("BareWindow"));
    window.setFixedSize(136, 85);
    window.show();
    return app.exec();
}
