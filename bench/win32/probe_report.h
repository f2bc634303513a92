// SPDX-License-Identifier: MIT
// How a start-up probe tells startup_bench that it has reached the moment being timed: one
// line on standard output, "<performance counter> <peak working set in KiB> <what it saw>",
// after which the process ends at once with exit code 0. Tearing the program down is no part
// of starting it, so none of that runs. The performance counter is one clock for every process
// of the machine, so the benchmark reads the time from it.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <psapi.h>
#include <windows.h>

#include <cstdio>
#include <string>

[[noreturn]] inline void reportStartupAndExit(const std::string& seen) {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    const std::string line = std::to_string(now.QuadPart) + " " +
                             std::to_string(memory.PeakWorkingSetSize / 1024) + " " + seen + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
    ExitProcess(0);
}
