// SPDX-License-Identifier: MIT
// What a reset and a subtree deletion cost on the SQLite hive, beside the floor they cannot
// beat: the same number of bare SQLite write transactions on the same kind of file.
//
//   reset_fresh            a full reset on a new hive that holds only what the window's first
//                          paint made (the presence check creates Lyro), as when a user
//                          presses REINIT right after starting lreset for the first time
//   reset_10k              a full reset where Lyro holds a subtree of 10,000 keys
//   delete_subtree/N       TRegistry::DeleteKey of a subtree of N keys
//   bare_transactions/N    N write transactions of one small row each (N = a reset's writes)
//   import_siblings/N      lyrano-reg's import of N sibling keys plus N/4 values in one key
//   export_siblings/N      the export of what that import made
//   import_values/N        the import of N values in one key
//   export_values/N        the export of what that import made
//   import_peak_memory/M   the peak memory of a process that imports M MiB of short .reg lines,
//                          beside the text's own size (counters peak_MiB and text_MiB)
//
// Opening the hive is left out of every figure: the window opens it once, at start-up, and its
// first write (the presence check) is where SQLite makes the write-ahead log of a new file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "PresenceCheck.h"
#include "RegApply.h"
#include "RegTextWriter.h"
#include "ResetProcedure.h"
#include "Scratch.h"
#include "SqliteHive.h"
#include "TRegistry.h"

namespace {

namespace fs = std::filesystem;
using namespace lreset;

struct Quiet : MessageLog {
    void append(std::string_view) override {}
};
struct AlwaysOk : Prompt {
    int ask(std::string_view, std::string_view, std::uint32_t) override { return kIdOk; }
};
struct Ignored : EnableSwitch {
    void setEnabled(bool) override {}
};

// Passes every call on, counting those that change the hive: each is one write transaction.
// (Opening a key that is there with createKey, or deleting one that is not, writes nothing.)
class CountingHive : public SqliteHive {
  public:
    using SqliteHive::SqliteHive;
    RegStatus createKey(HiveKey p, std::string_view s, RegAccess a, HiveKey* r, bool* c) override {
        bool created = false;
        const RegStatus status = SqliteHive::createKey(p, s, a, r, &created);
        writes += status == RegStatus::kSuccess && created ? 1 : 0;
        if (c) {
            *c = created;
        }
        return status;
    }
    RegStatus deleteKey(HiveKey p, std::string_view s) override {
        return counted(SqliteHive::deleteKey(p, s));
    }
    RegStatus setValue(HiveKey k, std::string_view n, std::uint32_t t,
                       std::span<const std::uint8_t> d) override {
        return counted(SqliteHive::setValue(k, n, t, d));
    }
    int writes = 0;

  private:
    RegStatus counted(RegStatus status) {
        writes += status == RegStatus::kSuccess ? 1 : 0;
        return status;
    }
};

using lreset::bench::Scratch;

// Builds `count` keys below `path`, in a tree of fan-out 32, one hive call per key.
void buildSubtree(Hive& hive, const std::string& path, int count) {
    HiveKey top = 0;
    hive.createKey(kHkeyCurrentUser, path, kKeyAllAccess, &top, nullptr);
    std::vector<HiveKey> level{top};
    int made = 0;
    while (made < count) {
        std::vector<HiveKey> next;
        for (HiveKey parent : level) {
            for (int i = 0; i < 32 && made < count; ++i, ++made) {
                HiveKey child = 0;
                hive.createKey(parent, "key" + std::to_string(i), kKeyAllAccess, &child, nullptr);
                next.push_back(child);
            }
        }
        for (HiveKey key : level) {
            hive.closeKey(key);
        }
        level = std::move(next);
    }
    for (HiveKey key : level) {
        hive.closeKey(key);
    }
}

// Runs `measured` once per iteration on a new hive that `arrange` has prepared; only
// `measured` is timed. The hive outlives each timed stretch: closing the last connection
// checkpoints the log, which belongs to leaving lreset, not to what is measured.
template <class Arrange, class Measured>
void onFreshHives(benchmark::State& state, Arrange arrange, Measured measured) {
    Scratch scratch;
    std::unique_ptr<SqliteHive> hive;
    for (auto _ : state) {
        state.PauseTiming();
        hive.reset();
        hive = std::make_unique<SqliteHive>(scratch.fresh("hkcu.sqlite"));
        arrange(*hive);
        state.ResumeTiming();
        measured(*hive);
    }
}

void reset_fresh(benchmark::State& state) {
    Quiet log;
    AlwaysOk ok;
    onFreshHives(
        state,
        [&](Hive& hive) {
            Ignored reinit;
            runPresenceCheck(hive, log, reinit);
        },
        [&](Hive& hive) { runResetProcedure(hive, log, ok); });
}

void reset_10k(benchmark::State& state) {
    Quiet log;
    AlwaysOk ok;
    onFreshHives(
        state, [](Hive& hive) { buildSubtree(hive, "Software\\Lyrano\\Lyro\\Crowd", 10000); },
        [&](Hive& hive) { runResetProcedure(hive, log, ok); });
}

void delete_subtree(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    onFreshHives(
        state, [&](Hive& hive) { buildSubtree(hive, "Software\\Bench\\Tree", count); },
        [&](Hive& hive) {
            TRegistry registry(hive);
            if (!registry.DeleteKey("\\Software\\Bench\\Tree")) {
                state.SkipWithError("the subtree was not deleted");
            }
        });
    state.counters["keys_per_s"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

// The floor: `count` write transactions of one small row each, on a new WAL file that has had
// its first write already, just as the hive has when a reset starts.
void bare_transactions(benchmark::State& state) {
    Scratch scratch;
    const auto count = state.range(0);
    const std::uint8_t dword[4] = {0x2F, 0x02, 0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = nullptr;
        sqlite3_open(scratch.fresh("bare.sqlite").string().c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                     "CREATE TABLE t(k INTEGER PRIMARY KEY, v BLOB NOT NULL);"
                     "INSERT INTO t VALUES (-1, x'00');",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* begin = nullptr;
        sqlite3_stmt* put = nullptr;
        sqlite3_stmt* commit = nullptr;
        sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t(k, v) VALUES (?1, ?2)", -1, &put, nullptr);
        sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
        state.ResumeTiming();
        for (std::int64_t i = 0; i < count; ++i) {
            sqlite3_step(begin);
            sqlite3_reset(begin);
            sqlite3_bind_int64(put, 1, i);
            sqlite3_bind_blob(put, 2, dword, 4, SQLITE_STATIC);
            sqlite3_step(put);
            sqlite3_reset(put);
            sqlite3_step(commit);
            sqlite3_reset(commit);
        }
        state.PauseTiming();
        sqlite3_finalize(begin);
        sqlite3_finalize(put);
        sqlite3_finalize(commit);
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// How many write transactions reset_fresh's reset makes, so the floor compares like with like.
int writesOfOneReset() {
    Scratch scratch;
    CountingHive hive(scratch.fresh("count.sqlite"));
    Quiet log;
    AlwaysOk ok;
    Ignored reinit;
    runPresenceCheck(hive, log, reinit);
    hive.writes = 0;
    runResetProcedure(hive, log, ok);
    return hive.writes;
}

// .reg text of `keys` sibling keys below \Software\Bench\Keys and `values` values in
// \Software\Bench\Values.
std::string regText(int keys, int values) {
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    for (int i = 0; i < keys; ++i) {
        text += "[HKEY_CURRENT_USER\\Software\\Bench\\Keys\\K" + std::to_string(i) + "]\n";
    }
    text += "[HKEY_CURRENT_USER\\Software\\Bench\\Values]\n";
    for (int i = 0; i < values; ++i) {
        text += "\"V" + std::to_string(i) + "\"=dword:" + std::to_string(i % 10) + "\n";
    }
    return text;
}

void importText(Hive& hive, const std::string& text) {
    if (importRegText(hive, text)) {
        std::abort();
    }
}

void importAndExport(benchmark::State& state, int keys, int values, bool exporting) {
    const std::string text = regText(keys, values);
    if (!exporting) {
        onFreshHives(
            state, [](Hive&) {}, [&](Hive& hive) { importText(hive, text); });
        return;
    }
    Scratch scratch;
    SqliteHive hive(scratch.fresh("hkcu.sqlite"));
    importText(hive, text);
    for (auto _ : state) {
        std::string out;
        if (exportRegText(hive, "Software\\Bench", &out) != RegStatus::kSuccess) {
            std::abort();
        }
        benchmark::DoNotOptimize(out);
    }
}

void import_siblings(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    importAndExport(state, n, n / 4, false);
}
void export_siblings(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    importAndExport(state, n, n / 4, true);
}
void import_values(benchmark::State& state) {
    importAndExport(state, 0, static_cast<int>(state.range(0)), false);
}
void export_values(benchmark::State& state) {
    importAndExport(state, 0, static_cast<int>(state.range(0)), true);
}

// Peak memory is a whole process's: the import runs in a child, whose peak the kernel reports.
void import_peak_memory(benchmark::State& state) {
    const std::size_t target = static_cast<std::size_t>(state.range(0)) << 20;
    double peakMiB = 0;
    double textMiB = 0;
    for (auto _ : state) {
        Scratch scratch;
        const fs::path file = scratch.fresh("hkcu.sqlite");
        const pid_t child = ::fork();
        if (child == 0) {
            std::string text = "Windows Registry Editor Version 5.00\n\n";
            text.reserve(target + 4096);
            for (int key = 0; text.size() < target; ++key) {
                text += "[HKEY_CURRENT_USER\\Software\\Bench\\K" + std::to_string(key) + "]\n";
                for (int i = 0; i < 50 && text.size() < target; ++i) {
                    text += "\"v" + std::to_string(i) + "\"=dword:1\n";
                }
            }
            SqliteHive hive(file);
            ::_exit(importRegText(hive, text) ? 1 : 0);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || ::wait4(child, &status, 0, &usage) != child || status != 0) {
            state.SkipWithError("the import failed");
            return;
        }
        peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
        textMiB = static_cast<double>(target) / (1 << 20);
    }
    state.counters["peak_MiB"] = peakMiB;
    state.counters["text_MiB"] = textMiB;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("reset_fresh", reset_fresh)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("reset_10k", reset_10k)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("delete_subtree", delete_subtree)
        ->Arg(1000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("delete_subtree", delete_subtree)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("delete_subtree", delete_subtree)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("bare_transactions", bare_transactions)
        ->Arg(writesOfOneReset())
        ->Unit(benchmark::kMicrosecond);
    for (const int n : {20000, 200000}) {
        for (auto* bench : {&import_siblings, &export_siblings}) {
            benchmark::RegisterBenchmark(
                bench == &import_siblings ? "import_siblings" : "export_siblings", bench)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(n > 20000 ? 1 : 3);
        }
    }
    for (const int n : {5000, 50000}) {
        for (auto* bench : {&import_values, &export_values}) {
            benchmark::RegisterBenchmark(
                bench == &import_values ? "import_values" : "export_values", bench)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(n > 5000 ? 1 : 3);
        }
    }
    benchmark::RegisterBenchmark("import_peak_memory", import_peak_memory)
        ->Arg(64)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
