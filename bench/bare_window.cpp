// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline for the footprint benchmark: a bare Qt Widgets window of the
// main window's size (2040 x 1275 twips = 136 x 85 pixels at 96 DPI), titled
// "BareWindow", doing nothing.
//   bare_window [--wake] [TEXT]
// Given a text, the window shows it in a label: what drawing any text costs
// (the font system, the shaping and the glyphs), which the bare window never
// pays and Zelk cannot avoid. With --wake, the window's thread wakes as often
// as Zelk's monitor wakes it at the defaults (its 3000 ms timer, and the
// readings handed back by a queued call from another thread) and does nothing
// else: what the wake-ups alone cost on this machine.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <condition_variable>
#include <mutex>
#include <thread>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("BareWindow"));
    window.setFixedSize(136, 85);
    int textArgument = 1;
    QTimer interval;
    std::mutex mutex;
    std::condition_variable wake;
    int asked = 0;
    if (argc > 1 && qstrcmp(argv[1], "--wake") == 0) {
        ++textArgument;
        // A thread that answers each tick at once, as Zelk's worker does.
        std::thread([&] {
            int answered = 0;
            std::unique_lock lock(mutex);
            while (true) {
                wake.wait(lock, [&] { return asked > answered; });
                answered = asked;
                QMetaObject::invokeMethod(
                    &window, [] {}, Qt::QueuedConnection);
            }
        }).detach();
        interval.setInterval(3000);
        QObject::connect(&interval, &QTimer::timeout, [&] {
            {
                const std::lock_guard lock(mutex);
                ++asked;
            }
            wake.notify_one();
        });
        interval.start();
    }
    if (argc > textArgument) {
        auto *label = new QLabel(QString::fromLocal8Bit(argv[textArgument]), &window);
        label->move(8, 8);
    }
    window.show();
    return app.exec();
}
