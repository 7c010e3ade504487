// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/TerminationSignals.h"

#include "platform/log/PlatformLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// restoreDefaults puts back the default action for exactly these signals.
constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pair's write end, the only thing the handler touches.
volatile sig_atomic_t signalWriteFd = -1;
// File-scope rather than a member, like the write end, because install refuses a second pair while
// one is open.
int signalReadFd = -1;

// Async-signal-safe: write() only, errno kept for the code it interrupted. A
// full socket drops the byte, which is harmless: one pending request is
// enough to close the program.
extern "C" void onTerminationSignal(int signalNumber) {
    // write() can change errno, and the interrupted code may be about to read it.
    const int savedErrno = errno;
    // Each handled signal number fits in one byte and none is 0, which readSignal treats as
    // nothing read.
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (signalWriteFd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(signalWriteFd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

// No handler is set and no socket made until install() succeeds.
TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {
}

TerminationSignals::~TerminationSignals() {
    if (!m_installed) {
        return;
    }
    // Defaults go back first so that no new signal enters the handler; the write end is then set
    // to -1 before it is closed, so a handler already running writes nowhere rather than to a
    // closed or reused descriptor.
    restoreDefaults();
    const int writeFd = signalWriteFd;
    signalWriteFd = -1;
    delete m_notifier;
    ::close(writeFd);
    ::close(signalReadFd);
    signalReadFd = -1;
}

bool TerminationSignals::install() {
    // A second install, or a second instance while one is installed, is refused.
    if (m_installed || signalWriteFd >= 0) {
        return false;
    }
    int fds[2];
    // Non-blocking, so the handler's write never stalls and readSignal's loop stops once the
    // socket is empty; close-on-exec keeps the pair out of child programs.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
        qCWarning(platformLog, "zelk: cannot watch for termination signals: %s",
                  std::strerror(errno));
        return false;
    }
    signalReadFd = fds[0];
    signalWriteFd = fds[1];
    m_notifier = new QSocketNotifier(signalReadFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the handler resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : handledSignals) {
        ::sigaction(signalNumber, &action, nullptr);
    }
    m_installed = true;
    return true;
}

// Signals that arrived together make one request.
void TerminationSignals::readSignal() {
    unsigned char byte = 0;
    int first = 0;
    // Drains every pending byte so one wake-up handles them all; SIGINT then SIGTERM arriving
    // together emit one request, for SIGINT.
    while (::read(signalReadFd, &byte, 1) == 1) {
        if (first == 0) {
            first = byte;
        }
    }
    if (first != 0) {
        Q_EMIT terminationRequested(first);
    }
}

void TerminationSignals::restoreDefaults() {
    struct sigaction action = {};
    // SIG_DFL makes these signals end the program again.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : handledSignals) {
        ::sigaction(signalNumber, &action, nullptr);
    }
}

} // namespace platform
