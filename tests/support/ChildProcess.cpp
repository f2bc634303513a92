// SPDX-License-Identifier: MIT
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace lreset::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnvironment, Errors errors) {
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends from surviving into the child as they are; the copies
    // dup2 places on its standard output and error are not close-on-exec, so only those remain.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    // argv points into argStrings, which is complete before any pointer is taken, so no
    // reallocation moves them; envp relies on envStrings the same way.
    std::vector<char*> argv;
    for (auto& a : argStrings) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        envStrings.emplace_back(*e);
    }
    envStrings.insert(envStrings.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    if (errors == Errors::kCaptured) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    }
    // posix_spawn reports failure through its return value rather than errno, which is why rc goes
    // to strerror.
    const int rc =
        ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // After this, the parent's write end is closed so that read returns end of file once the
    // child's copies are gone; readSome relies on that to report a closed pipe.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    out_ = pipeEnds[0];
    if (rc != 0) {
        ::close(out_);
        out_ = -1;
        pid_ = -1;
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
}

ChildProcess::~ChildProcess() {
    kill();
    if (out_ >= 0) {
        ::close(out_);
    }
}

// Returns true on a timeout or a failed poll, so callers keep waiting. It returns false only when
// read gives end of file or an error other than EINTR; the pipe is then closed and out_ stays -1.
bool ChildProcess::readSome(std::chrono::milliseconds limit) {
    if (out_ < 0) {
        return false;
    }
    pollfd fd{out_, POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(limit.count()));
    if (ready <= 0) {
        return true;
    }
    char buffer[65536];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n > 0) {
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    if (n < 0 && errno == EINTR) {
        return true;
    }
    ::close(out_);
    out_ = -1;
    return false;
}

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (output_.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readSome(left)) {
            return output_.find(text) != std::string::npos;
        }
    }
    return true;
}

// waitpid is retried on EINTR. A child still running under WNOHANG gives 0 and false. Otherwise
// pid_ is cleared, and status_ is set when this child was reaped: exit code 3 gives 3, SIGKILL
// gives -9.
bool ChildProcess::reap(bool block) {
    if (pid_ < 0) {
        return true;
    }
    int raw = 0;
    pid_t got = 0;
    do {
        got = ::waitpid(pid_, &raw, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0) {
        return false;
    }
    if (got == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    }
    pid_ = -1;
    return true;
}

void ChildProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
}

void ChildProcess::signal(int signal) {
    if (pid_ > 0 && !status_) {
        ::kill(pid_, signal);
    }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Each turn reads for up to 20 ms, so output keeps draining while the child runs. Once the
    // pipe is closed, readSome returns at once, and the short sleep keeps the loop from spinning.
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill();
            return std::nullopt;
        }
        if (!readSome(std::chrono::milliseconds(20))) {
            ::usleep(1000);  // the pipe is closed and the child about to end
        }
    }
    // The child has ended: what it wrote is all in the pipe now.
    for (int i = 0; i < 1000 && readSome(std::chrono::milliseconds(100)); ++i) {
    }
    return status_;
}

const std::string& ChildProcess::output() {
    // Reads only what is ready now: a poll with zero timeout ends the loop as soon as the pipe is
    // empty, so this never waits for the child.
    while (out_ >= 0) {
        pollfd fd{out_, POLLIN, 0};
        if (::poll(&fd, 1, 0) <= 0 || !readSome(std::chrono::milliseconds(0))) {
            break;
        }
    }
    return output_;
}

}  // namespace lreset::testing
