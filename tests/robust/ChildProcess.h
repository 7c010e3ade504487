// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// A helper program started by a test, its standard output read through a
// pipe, its standard error shared with the test. Killed and reaped at the
// latest when the object goes.
class ChildProcess {
public:
    ChildProcess(const QString &program, const QStringList &arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Reads standard output until it holds `text`; false when the program
    // ended or the time ran out first.
    bool waitForOutput(const QByteArray &text, int timeoutMs);
    // SIGKILL, then waits for the end and takes what is left in the pipe.
    void kill();
    // Waits for the program to end by itself; its exit status, or -1 when it
    // was ended by a signal.
    int waitForExit();

    const QByteArray &output() const { return m_output; }

private:
    // Reads what the pipe holds; false at its end.
    bool readAvailable();
    void reap();
    void readToEnd();

    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_status = 0;
    QByteArray m_output;
};
