// SPDX-License-Identifier: MIT
// The peak memory and time of lyrano-reg's import, run as the real program on texts of 100 MiB
// and 1 GiB, beside the bound it must keep: twice the text, plus 64 MiB.
//
//   import/SHAPE/ENCODING/MiB   one import of a text of that many MiB into a new hive
//
// SHAPE is what the text holds: binary (one REG_BINARY value as hex: lines, the text of a
// backup holding one large blob), multi (one REG_MULTI_SZ value as hex(7): lines), string
// (one REG_SZ value as "text") or small (values of a few bytes each, 50 to a key). ENCODING is
// utf16 (what export writes to a file) or utf8 (what it writes to a pipe).
//
// Counters: peak_MiB (the import's ru_maxrss), text_MiB, bound_MiB (2 × text + 64), within
// (1 when peak_MiB <= bound_MiB), and export_peak_MiB, the peak of exporting what the import
// made to a file again. The time is the import's alone, the text written beforehand. The 1 GiB
// cases run only when LRESET_BENCH_GIB=1: each takes tens of seconds and a few GiB of disk. Texts
// and hives live in a temporary folder, removed after each case.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "RegTextWriter.h"
#include "Scratch.h"

namespace {

namespace fs = std::filesystem;

enum class Shape { kBinary, kMulti, kString, kSmall };

constexpr double kMiB = 1024.0 * 1024.0;

using lreset::bench::Scratch;

// Writes a text piece by piece, in UTF-8 or as regedit writes its files, counting the bytes.
class TextFile {
  public:
    TextFile(const fs::path& file, bool utf16) : out_(file, std::ios::binary), utf16_(utf16) {
        if (utf16_) {
            put(lreset::kRegeditMark);
        }
    }
    void add(std::string_view utf8) {
        if (!utf16_) {
            put(utf8);
            return;
        }
        piece_.clear();
        lreset::appendRegeditBytes(utf8, &piece_);
        put(piece_);
    }
    std::size_t size() const { return size_; }
    bool close() {
        out_.close();
        return !out_.fail();
    }

  private:
    void put(std::string_view bytes) {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        size_ += bytes.size();
    }
    std::ofstream out_;
    bool utf16_;
    std::string piece_;
    std::size_t size_ = 0;
};

// Hex bytes wrapped as export wraps them, `count` of them, each from `byteAt`.
template <class ByteAt>
void addHex(TextFile* text, std::string_view prefix, std::size_t count, std::size_t target,
            ByteAt byteAt) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string line(prefix);
    std::size_t column = prefix.size();
    for (std::size_t i = 0; i < count && text->size() + line.size() * 2 < target; ++i) {
        const auto byte = static_cast<unsigned char>(byteAt(i));
        line.push_back(kDigits[byte >> 4]);
        line.push_back(kDigits[byte & 0x0F]);
        column += 2;
        line.push_back(',');
        ++column;
        if (column > 76) {
            line += "\\\n  ";
            column = 2;
            if (line.size() > (1 << 16)) {
                text->add(line);
                line.clear();
            }
        }
    }
    line += "00\n";
    text->add(line);
}

// A text of about `target` bytes holding what `shape` says.
bool writeText(const fs::path& file, Shape shape, bool utf16, std::size_t target) {
    TextFile text(file, utf16);
    text.add(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Lyrano\\Données\\日本]\n");
    const std::size_t unit = utf16 ? 2 : 1;
    switch (shape) {
        case Shape::kBinary:
            addHex(&text, "\"Clé\"=hex:", target, target, [](std::size_t i) { return i * 7; });
            break;
        case Shape::kMulti: {
            // "Données" and "日本" over and over, each string ending in a NUL, in UTF-16 LE.
            static constexpr unsigned char kStrings[] = {'D',  0,    'o',  0,    'n', 0, 'n', 0,
                                                         0xE9, 0,    'e',  0,    's', 0, 0,   0,
                                                         0xE5, 0x65, 0x2C, 0x67, 0,   0};
            addHex(&text, "\"Clé\"=hex(7):", target, target,
                   [](std::size_t i) { return kStrings[i % sizeof kStrings]; });
            break;
        }
        case Shape::kString: {
            text.add("\"Clé\"=\"");
            const std::string run(1 << 16, 'a');
            while (text.size() + run.size() * unit < target) {
                text.add(run);
            }
            text.add("\"\n");
            break;
        }
        case Shape::kSmall:
            for (int key = 0; text.size() < target; ++key) {
                std::string lines = "\n[HKEY_CURRENT_USER\\Software\\Lyrano\\Données\\日本\\K" +
                                    std::to_string(key) + "]\n";
                for (int i = 0; i < 50; ++i) {
                    const std::string name = "\"Clé" + std::to_string(i) + "\"=";
                    lines += name + (i % 3 == 0   ? "dword:0000002a\n"
                                     : i % 3 == 1 ? "\"Lyrano 日本\"\n"
                                                  : "hex:01,02,03,04,05,06,07,08\n");
                }
                text.add(lines);
            }
            break;
    }
    return text.close();
}

// Runs lyrano-reg with `args` on `hive` in a child process; its peak resident memory in MiB,
// or nothing when it failed.
std::optional<double> peakOfRun(std::vector<std::string> args, const fs::path& hive) {
    args.insert(args.begin(), {LYRANO_REG_BINARY, "--hive", hive.string()});
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void import(benchmark::State& state, Shape shape, bool utf16, std::size_t mebibytes) {
    if (mebibytes >= 1024) {
        const char* wanted = std::getenv("LRESET_BENCH_GIB");
        if (wanted == nullptr || std::string(wanted) != "1") {
            state.SkipWithError("skipped: set LRESET_BENCH_GIB=1 to run the 1 GiB cases");
            return;
        }
    }
    double peakMiB = 0;
    double textMiB = 0;
    double exportPeakMiB = 0;
    for (auto _ : state) {
        Scratch scratch;
        const fs::path text = scratch.folder() / "backup.reg";
        const fs::path hive = scratch.folder() / "hive.sqlite";
        if (!writeText(text, shape, utf16, mebibytes << 20)) {
            state.SkipWithError("the text could not be written");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const std::optional<double> imported = peakOfRun({"import", text.string()}, hive);
        if (!imported) {
            state.SkipWithError("the import failed");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peakMiB = *imported;
        textMiB = static_cast<double>(fs::file_size(text)) / kMiB;
        // What the import made, exported again to a file as a backup would be.
        const fs::path again = scratch.folder() / "again.reg";
        const std::optional<double> exported =
            peakOfRun({"export", "\\Software\\Lyrano", again.string()}, hive);
        if (!exported) {
            state.SkipWithError("the export failed");
            return;
        }
        exportPeakMiB = *exported;
    }
    state.counters["export_peak_MiB"] = exportPeakMiB;
    const double boundMiB = 2 * textMiB + 64;
    state.counters["peak_MiB"] = peakMiB;
    state.counters["text_MiB"] = textMiB;
    state.counters["bound_MiB"] = boundMiB;
    state.counters["within"] = peakMiB <= boundMiB ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Case {
        const char* name;
        Shape shape;
    };
    static constexpr Case kCases[] = {{"binary", Shape::kBinary},
                                      {"multi", Shape::kMulti},
                                      {"string", Shape::kString},
                                      {"small", Shape::kSmall}};
    for (const std::size_t mebibytes : {std::size_t{100}, std::size_t{1024}}) {
        for (const Case& c : kCases) {
            for (const bool utf16 : {true, false}) {
                // A string of 1 GiB of text is a value beyond what the SQLite hive holds.
                if (mebibytes >= 1024 && (c.shape == Shape::kString || !utf16)) {
                    continue;
                }
                const std::string name = std::string("import/") + c.name + "/" +
                                         (utf16 ? "utf16" : "utf8") + "/" +
                                         std::to_string(mebibytes);
                benchmark::RegisterBenchmark(name.c_str(), import, c.shape, utf16, mebibytes)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1);
            }
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
