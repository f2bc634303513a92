// SPDX-License-Identifier: MIT
// How long lreset.exe takes to start under Wine, and how much memory it needs to, beside the
// floor that a bare Win32 window sets. Both are started afresh for every sample, as a user
// starts them, and timed from outside:
//
//   from   the benchmark's performance counter right before CreateProcess
//   to     lreset: the first paint of its window has put the presence line in the message log;
//          bare: a plain tool window of lreset's client size has finished its first paint of
//          the same wallpaper, decoded and tiled the same way
//
// with each one's peak working set at that moment. They run in turn, one of each per round,
// so that whatever else the machine does falls on both alike; read the medians and the ratio
// of medians. Run it on a display (Xvfb and a window manager) in a prepared prefix:
//   wine startup_bench.exe [ROUNDS]
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultRounds = 30;
constexpr int kWarmUpRounds = 2;
constexpr DWORD kProbeTimeoutMs = 60'000;

std::wstring windowsPath(const char* path) {
    std::wstring result = path[0] == '/' ? L"Z:" : L"";
    for (const char* c = path; *c != '\0'; ++c) {
        result.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
    }
    return result;
}

struct Sample {
    double milliseconds = 0;
    long long peakKiB = 0;
    std::string seen;
};

// Starts `program`, waits for its report line, and returns what it says; exits the benchmark
// when the probe fails, since every later figure would be wrong.
Sample runProbe(const std::wstring& program) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + program + L"\"";
    LARGE_INTEGER frequency{};
    LARGE_INTEGER start{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "cannot start %ls\n", program.c_str());
        std::exit(1);
    }
    CloseHandle(writeEnd);

    std::string output;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        output.append(buffer, got);
    }
    CloseHandle(readEnd);
    const bool ended = WaitForSingleObject(process.hProcess, kProbeTimeoutMs) == WAIT_OBJECT_0;
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    long long reached = 0;
    Sample sample;
    char seen[128] = {};
    if (!ended || code != 0 ||
        std::sscanf(output.c_str(), "%lld %lld %127[^\n]", &reached, &sample.peakKiB, seen) < 2) {
        std::fprintf(stderr, "%ls did not report (exit %lu): %s\n", program.c_str(), code,
                     output.c_str());
        std::exit(1);
    }
    sample.milliseconds = static_cast<double>(reached - start.QuadPart) * 1000.0 /
                          static_cast<double>(frequency.QuadPart);
    sample.seen = seen;
    return sample;
}

template <class T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    const std::wstring lreset = windowsPath(LRESET_PROBE);
    const std::wstring bare = windowsPath(BARE_PROBE);

    for (int i = 0; i < kWarmUpRounds; ++i) {
        runProbe(lreset);
        runProbe(bare);
    }
    std::vector<double> lresetMs;
    std::vector<double> bareMs;
    std::vector<long long> lresetKiB;
    std::vector<long long> bareKiB;
    std::string seen;
    for (int i = 0; i < rounds; ++i) {
        const Sample a = runProbe(lreset);
        const Sample b = runProbe(bare);
        lresetMs.push_back(a.milliseconds);
        lresetKiB.push_back(a.peakKiB);
        bareMs.push_back(b.milliseconds);
        bareKiB.push_back(b.peakKiB);
        seen = a.seen;
    }
    const double timeRatio = median(lresetMs) / median(bareMs);
    const double memoryRatio =
        static_cast<double>(median(lresetKiB)) / static_cast<double>(median(bareKiB));
    std::printf("start-up under Wine, medians of %d rounds (lreset saw \"%s\")\n", rounds,
                seen.c_str());
    std::printf("%-8s %12s %16s\n", "", "time (ms)", "peak memory (KiB)");
    std::printf("%-8s %12.1f %16lld\n", "lreset", median(lresetMs), median(lresetKiB));
    std::printf("%-8s %12.1f %16lld\n", "bare", median(bareMs), median(bareKiB));
    std::printf("%-8s %12.2f %16.2f\n", "ratio", timeRatio, memoryRatio);
    return 0;
}
