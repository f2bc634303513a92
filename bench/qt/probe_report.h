// SPDX-License-Identifier: MIT
// How a start-up probe tells startup_bench that it has reached the moment being timed: one
// line on stdout, "<CLOCK_MONOTONIC in ns> <peak resident set in KiB> <what it saw>", after
// which the process ends at once with exit code 0. Tearing the application down is no part of
// starting it, so none of that runs.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

[[noreturn]] inline void reportStartupAndExit(std::string_view seen) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long long nanoseconds =
        static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
    std::printf("%lld %ld %.*s\n", nanoseconds, usage.ru_maxrss, static_cast<int>(seen.size()),
                seen.data());
    std::fflush(stdout);
    std::_Exit(0);
}
