// SPDX-License-Identifier: MIT
// How long lreset takes to start, and how much memory it needs to, beside the floor that Qt
// itself sets. Both programs are started afresh for every sample, as a user starts them, and
// timed from outside:
//
//   from   the benchmark's CLOCK_MONOTONIC right before posix_spawn
//   to     lreset: the first paint of its window has put the presence line ("Database found")
//          in the message log, the moment the user sees it is ready;
//          bare: a plain QWidget of lreset's client size (357x210) has finished its first
//          paint of the same wallpaper, tiled from the same JPEG;
//          text: the bare window that also writes two short lines, regular and bold italic,
//          which is what showing any text at all costs a Qt program
//
// and each one's peak resident set at that moment. They run in turn, one of each per
// repetition, so that whatever else the machine does falls on all alike; read the medians.
//
//   startup/normal       the user's hive already holds Lyrano's settings (made once, before)
//   startup/first_ever   every lreset start finds no hive and makes one (folder, file, schema,
//                        the Lyro key), as on a user's very first start
//
// The time column is lreset's; the counters give all three and lreset's ratios to the other
// two (ratio = lreset / bare, ratio_text = lreset / text), taken round by round.
//
// The probes show their windows where a user's would go: on the display the benchmark runs on
// (`xvfb-run -a startup_bench` gives it a real X server), or on the platform QT_QPA_PLATFORM
// names. With no display at all they draw on Qt's offscreen platform, where nothing waits for
// a display server and start-up is all computation: the figures are smaller and the ratios
// larger there. The platform used is in the report's context.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ResetProcedure.h"
#include "UserHive.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRepetitions = 30;
constexpr int kWarmUpRuns = 2;
// A probe that has not reported by then is stuck (a failure box on a platform nobody sees).
constexpr int kProbeTimeoutMs = 30'000;
constexpr std::string_view kPresenceLine = "Database found";

struct Sample {
    double milliseconds = 0;
    double peakMiB = 0;
};

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// A new folder under the system's temporary folder, removed with all it holds.
class TempDir {
  public:
    TempDir() {
        std::string pattern = fs::absolute(fs::temp_directory_path() / "lreset-startup-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// The Qt platform the probes run on: the one named, else the display's, else offscreen.
std::string probePlatform() {
    if (isSet("QT_QPA_PLATFORM")) {
        return std::getenv("QT_QPA_PLATFORM");
    }
    if (isSet("WAYLAND_DISPLAY")) {
        return "wayland";
    }
    return isSet("DISPLAY") ? "xcb" : "offscreen";
}

// The benchmark's own environment, with the probes' platform and configuration folder.
std::vector<std::string> probeEnvironment(const fs::path& configHome) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        if (!variable.starts_with("QT_QPA_PLATFORM=") &&
            !variable.starts_with("XDG_CONFIG_HOME=")) {
            environment.emplace_back(variable);
        }
    }
    environment.emplace_back("QT_QPA_PLATFORM=").append(probePlatform());
    environment.push_back("XDG_CONFIG_HOME=" + configHome.string());
    return environment;
}

// Reads the probe's report, waiting at most until `deadline`. Empty if the probe said nothing.
std::string readReport(int fd, long long deadline) {
    std::string report;
    char buffer[256];
    for (;;) {
        const long long left = (deadline - monotonicNanoseconds()) / 1'000'000;
        pollfd ready{fd, POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) {
            return {};
        }
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return report;
        }
        report.append(buffer, static_cast<std::size_t>(got));
    }
}

// Starts `program` with `environment`, waits for its report and its end. Throws with the
// reason when it cannot start, says nothing in time, does not end with 0 or did not see
// `expected`.
Sample runProbe(const char* program, const char* argument,
                const std::vector<std::string>& environment, std::string_view expected) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Qt's warnings would only clutter the table; run a probe by hand to read them.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> envp;
    for (const std::string& variable : environment) {
        envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};

    const long long start = monotonicNanoseconds();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        throw std::runtime_error(std::string("cannot start ") + program);
    }
    const std::string report = readReport(out[0], start + kProbeTimeoutMs * 1'000'000LL);
    close(out[0]);
    if (report.empty()) {
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);

    long long reached = 0;
    long peakKiB = 0;
    int seenAt = 0;
    if (report.empty() ||
        std::sscanf(report.c_str(), "%lld %ld %n", &reached, &peakKiB, &seenAt) != 2) {
        throw std::runtime_error(std::string(program) + " did not report in time");
    }
    std::string_view seen(report);
    seen.remove_prefix(static_cast<std::size_t>(seenAt));
    seen = seen.substr(0, seen.find('\n'));
    if (seen != expected) {
        throw std::runtime_error(std::string(program) + " saw \"" + std::string(seen) + '"');
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(std::string(program) + " did not end with exit code 0");
    }
    return {static_cast<double>(reached - start) / 1e6, static_cast<double>(peakKiB) / 1024.0};
}

Sample runLreset(const fs::path& configHome) {
    return runProbe(LRESET_PROBE, nullptr, probeEnvironment(configHome), kPresenceLine);
}

Sample runBare(const fs::path& configHome, const char* argument = nullptr) {
    return runProbe(BARE_PROBE, argument, probeEnvironment(configHome), "wallpaper");
}

// One round: lreset, then the bare window, then the bare window with text.
void runRound(benchmark::State& state, const fs::path& configHome) {
    const Sample lreset = runLreset(configHome);
    const Sample bare = runBare(configHome);
    const Sample text = runBare(configHome, "--with-text");
    state.SetIterationTime(lreset.milliseconds / 1e3);
    state.counters["lreset_ms"] = lreset.milliseconds;
    state.counters["bare_ms"] = bare.milliseconds;
    state.counters["text_ms"] = text.milliseconds;
    state.counters["ms_ratio"] = lreset.milliseconds / bare.milliseconds;
    state.counters["ms_ratio_text"] = lreset.milliseconds / text.milliseconds;
    state.counters["lreset_MiB"] = lreset.peakMiB;
    state.counters["bare_MiB"] = bare.peakMiB;
    state.counters["text_MiB"] = text.peakMiB;
    state.counters["MiB_ratio"] = lreset.peakMiB / bare.peakMiB;
    state.counters["MiB_ratio_text"] = lreset.peakMiB / text.peakMiB;
}

// Where the normal start finds its hive, filled with Lyrano's settings before any sample.
const TempDir* gSettledHome = nullptr;

void BM_StartupNormal(benchmark::State& state) {
    for (auto _ : state) {
        try {
            runRound(state, gSettledHome->path());
        } catch (const std::exception& failure) {
            state.SkipWithError(failure.what());
            break;
        }
    }
}

void BM_StartupFirstEver(benchmark::State& state) {
    for (auto _ : state) {
        try {
            const TempDir emptyHome;
            runRound(state, emptyHome.path());
        } catch (const std::exception& failure) {
            state.SkipWithError(failure.what());
            break;
        }
    }
}

void configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Iterations(1)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_StartupNormal)->Name("startup/normal")->Apply(configure);
BENCHMARK(BM_StartupFirstEver)->Name("startup/first_ever")->Apply(configure);

// Lyrano's settings as a reset writes them, in the hive that lreset will open from `home`.
void settleHive(const fs::path& home) {
    struct Quiet : lreset::MessageLog {
        void append(std::string_view) override {}
    } log;
    struct AlwaysOk : lreset::Prompt {
        int ask(std::string_view, std::string_view, std::uint32_t) override {
            return lreset::kIdOk;
        }
    } prompt;
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    const std::unique_ptr<lreset::Hive> hive = lreset::openUserHive();
    lreset::runResetProcedure(*hive, log, prompt);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("qt_platform", probePlatform());
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    try {
        const TempDir settledHome;
        settleHive(settledHome.path());
        gSettledHome = &settledHome;
        // The first starts read the programs, Qt and the fonts from disk; no user start does.
        for (int run = 0; run < kWarmUpRuns; ++run) {
            runLreset(settledHome.path());
            runBare(settledHome.path(), "--with-text");
        }
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "startup_bench: %s\n", failure.what());
        return 1;
    }
    return 0;
}
