// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the event loop, so the
// program can close the way the user's close does (settings saved) instead of
// dying where it stands. The signal handler only writes the signal number to
// a socket pair; everything else happens on the user-interface thread.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Installs the handlers. Returns false (and says why in the diagnostics)
    // when the socket pair cannot be made; the signals then keep their default
    // action. Only one instance may be installed at a time.
    bool install();

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readSignal();
    void restoreDefaults();

    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};

} // namespace platform
