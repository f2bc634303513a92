// SPDX-License-Identifier: MIT
// ChildProcess: a helper program that a test starts, reads from, kills or waits for. Its
// standard output comes back through a pipe, its standard error too when asked. A child still
// running when the object goes is killed and reaped, so a failing test leaves no process behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace lreset::testing {

class ChildProcess {
  public:
    enum class Errors { kShared, kCaptured };

    // Starts `program` with `args` (without the program name) and `extraEnvironment` entries
    // ("NAME=value") added to the test's own. With Errors::kCaptured its standard error goes
    // into output() too. Throws std::runtime_error when it cannot start.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& extraEnvironment = {},
                 Errors errors = Errors::kShared);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads until the output holds `text` or `limit` has passed; true when it does.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit);

    // Kills the child at once (SIGKILL) and reaps it.
    void kill();

    // Sends the child `signal` (SIGTERM, say), leaving it to end as it will; wait() tells how.
    void signal(int signal);

    // Waits up to `limit` for the child to end by itself, reading its output meanwhile. Returns
    // its exit status, -signal when a signal ended it, or nothing when it was still running
    // (it is then killed).
    std::optional<int> wait(std::chrono::milliseconds limit);

    // Everything the child has written to its standard output so far.
    const std::string& output();

  private:
    // Reads what is there, waiting at most `limit`; false once the pipe is closed.
    bool readSome(std::chrono::milliseconds limit);
    bool reap(bool block);

    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
    std::optional<int> status_;
};

}  // namespace lreset::testing
