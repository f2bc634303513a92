// SPDX-License-Identifier: MIT
// hive_torture: puts a hive file under load for the hardening tests, as a process of its own so
// that a test can kill it at any moment or run it beside another.
//
//   hive_torture reset FILE [COUNT [PAUSE_MS]]
//                                    runs the reset procedure COUNT times (without COUNT, until
//                                    killed), answering OK to its warning, PAUSE_MS apart;
//                                    prints "ready" once the hive is open, "." after every run,
//                                    and at the end "resets N failed M"
//   hive_torture write FILE COUNT    writes COUNT REG_DWORD values as Lyrano would, half into
//                                    Software\Lyrano\Ldir\SizePos (as Extra<i>), half into keys
//                                    of its own (Software\Lyrano\Writer\Group<i % 20>, as v<i>),
//                                    value i * 7 + 1; prints "ok PATH|NAME|VALUE" for every
//                                    write the hive accepted, and at the end "written N busy M"
//   hive_torture hold FILE           writes Software\Lyrano\Lyro "Tenu"=dword:1 and then holds the
//                                    hive open, as a running program does, until SIGTERM, SIGINT
//                                    or SIGHUP; prints "ready" once it holds it, and "held" after
//                                    closing it
//
// reset and write print, last, "span FIRST LAST": CLOCK_MONOTONIC in milliseconds when the first
// call began and when the last one ended, so that a test can tell that two of them overlapped.
//
// Exit status 0 when the runs could be made (failed runs are counted, not fatal), 2 on a bad
// command line or a hive that cannot be used.
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <thread>

#include "Exception.h"
#include "ResetProcedure.h"
#include "SqliteHive.h"
#include "StopSignals.h"

namespace {

using namespace lreset;

// steady_clock is CLOCK_MONOTONIC here, one clock for every process of the machine.
long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct SilentLog : MessageLog {
    void append(std::string_view) override {}
};

struct AlwaysOk : Prompt {
    int ask(std::string_view, std::string_view, std::uint32_t) override { return kIdOk; }
};

int resetLoop(SqliteHive& hive, long count, long pauseMs) {
    SilentLog log;
    AlwaysOk prompt;
    long done = 0;
    long failed = 0;
    const long long first = nowMs();
    for (long i = 0; count < 0 || i < count; ++i) {
        if (i > 0 && pauseMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        try {
            runResetProcedure(hive, log, prompt);
            ++done;
        } catch (const Exception& e) {
            ++failed;
            std::cerr << "hive_torture: reset failed: " << e.Message() << '\n';
        }
        std::fputs(".", stdout);
        std::fflush(stdout);
    }
    std::printf("\nresets %ld failed %ld\nspan %lld %lld\n", done, failed, first, nowMs());
    return 0;
}

int writeLoop(SqliteHive& hive, long count) {
    long written = 0;
    long busy = 0;
    const long long first = nowMs();
    for (long i = 0; i < count; ++i) {
        const std::string path = i % 2 == 0
                                     ? "Software\\Lyrano\\Ldir\\SizePos"
                                     : "Software\\Lyrano\\Writer\\Group" + std::to_string(i % 20);
        const std::string name = (i % 2 == 0 ? "Extra" : "v") + std::to_string(i);
        const auto value = static_cast<std::uint32_t>(i * 7 + 1);
        const auto bytes = dwordBytes(value);
        HiveKey key = 0;
        RegStatus status = hive.createKey(kHkeyCurrentUser, path, kKeyAllAccess, &key, nullptr);
        if (status == RegStatus::kSuccess) {
            status = hive.setValue(key, name, kRegDword, bytes);
            hive.closeKey(key);
        }
        if (status == RegStatus::kSuccess) {
            ++written;
            std::cout << "ok " << path << '|' << name << '|' << value << '\n';
        } else {
            ++busy;
            std::cerr << "hive_torture: write " << name << ": " << describe(status) << '\n';
        }
    }
    std::cout << "written " << written << " busy " << busy << '\n';
    std::cout << "span " << first << ' ' << nowMs() << std::endl;
    return 0;
}

int holdUntilStopped(SqliteHive& hive) {
    HiveKey key = 0;
    if (hive.createKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro", kKeyAllAccess, &key, nullptr) !=
            RegStatus::kSuccess ||
        hive.setValue(key, "Tenu", kRegDword, dwordBytes(1)) != RegStatus::kSuccess) {
        std::cerr << "hive_torture: cannot write: " << hive.unusableReason() << '\n';
        return 2;
    }
    std::puts("ready");
    std::fflush(stdout);
    pollfd stop{stopSignalDescriptor(), POLLIN, 0};
    while (stopSignal().load() == 0) {
        ::poll(&stop, 1, 100);
    }
    hive.closeKey(key);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: hive_torture reset FILE [COUNT [PAUSE_MS]] | write FILE COUNT | "
                     "hold FILE\n";
        return 2;
    }
    const std::string command = argv[1];
    const long count = argc > 3 ? std::stol(argv[3]) : -1;
    const long pauseMs = argc > 4 ? std::stol(argv[4]) : 0;
    if (command == "hold") {
        catchStopSignals();
        int status = 0;
        {
            SqliteHive hive(argv[2]);
            status = holdUntilStopped(hive);
        }
        std::puts("held");
        return status;
    }
    SqliteHive hive(argv[2]);
    if (!hive.unusableReason().empty()) {
        std::cerr << "hive_torture: " << hive.unusableReason() << '\n';
        return 2;
    }
    std::puts("ready");
    std::fflush(stdout);
    if (command == "reset") {
        return resetLoop(hive, count, pauseMs);
    }
    if (command == "write" && count >= 0) {
        return writeLoop(hive, count);
    }
    std::cerr << "hive_torture: unknown command " << command << '\n';
    return 2;
}
