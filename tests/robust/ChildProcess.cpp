// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

ChildProcess::ChildProcess(const QString &program, const QStringList &arguments) {
    int pipeEnds[2];
    // Close-on-exec keeps the read end out of the program, and the write end reaches it only as
    // its duplicated standard output, so the pipe ends once that output is closed.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    m_stdout = pipeEnds[0];

    std::vector<QByteArray> encoded{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    // These pointers lead into the buffers of encoded, which must stay alive and unchanged until
    // posix_spawn returns.
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    const int error = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (error != 0) {
        ::close(m_stdout);
        throw std::runtime_error("cannot start " + program.toStdString());
    }
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0)
        kill();
    ::close(m_stdout);
}

bool ChildProcess::waitForOutput(const QByteArray &text, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!m_output.contains(text)) {
        // Recomputed on each round so that all polls together stay within timeoutMs: with 1000
        // given and 700 already spent, the next poll waits at most 300.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd readable{m_stdout, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR)
            return false;
        // A readable pipe that yields nothing is at its end: the program closed its output, so the
        // text can no longer arrive.
        if (ready > 0 && !readAvailable())
            return m_output.contains(text);
    }
    return true;
}

void ChildProcess::kill() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    reap();
    readToEnd();
}

int ChildProcess::waitForExit() {
    readToEnd();
    if (m_pid > 0)
        reap();
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

bool ChildProcess::readAvailable() {
    char chunk[4096];
    ssize_t count;
    do {
        count = ::read(m_stdout, chunk, sizeof chunk);
    } while (count < 0 && errno == EINTR);
    if (count <= 0)
        return false;
    m_output.append(chunk, count);
    return true;
}

void ChildProcess::reap() {
    // Setting m_pid to -1 marks the program as reaped, so kill and the destructor neither signal
    // nor wait again.
    while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

// The program is gone or going: the pipe ends once nothing holds its write end.
void ChildProcess::readToEnd() {
    while (readAvailable()) {
    }
}
