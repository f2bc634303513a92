// SPDX-License-Identifier: MIT
#include "StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace lreset {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> received{0};
// The self-pipe: a signal handler may write to a pipe, and an event loop may watch one.
int pipeEnds[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

void recordStop(int signal) {
    const int savedErrno = errno;
    received.store(signal);
    if (pipeEnds[1] >= 0) {
        const char byte = 1;
        // A full pipe already says that a stop was asked.
        [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    }
    errno = savedErrno;
}

// Moves `fd` above the standard streams: a program started with one of them closed would
// otherwise find the pipe where it reads its input or writes its output.
int aboveStandardStreams(int fd) {
    if (fd < 0 || fd > 2) {
        return fd;
    }
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

}  // namespace

void catchStopSignals() {
    if (pipeEnds[0] < 0) {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            const int read = aboveStandardStreams(ends[0]);
            const int write = aboveStandardStreams(ends[1]);
            if (read >= 0 && write >= 0) {
                pipeEnds[0] = read;
                pipeEnds[1] = write;
            }
        }
    }
    struct sigaction action {};
    action.sa_handler = recordStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read of the terminal (a question) must see the signal and give up.
    action.sa_flags = 0;
    for (const int signal : kStopSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

const std::atomic<int>& stopSignal() {
    return received;
}

int stopSignalDescriptor() {
    return pipeEnds[0];
}

void endByStopSignal() {
    const int signal = received.load();
    if (signal == 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}

}  // namespace lreset
