// SPDX-License-Identifier: MIT
// A hive survives its writer being killed at any moment. A child process runs resets in a loop on
// a hive that also holds settings of other programs; the test kills it with SIGKILL after a
// random delay, again and again, and after each kill opens the hive and checks what it holds.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "HiveProbe.h"
#include "LyranoSettings.h"
#include "SqliteHive.h"
#include "TRegistry.h"
#include "TempFolder.h"

namespace lreset {
namespace {

using testing::HiveProbe;
using Lines = std::vector<std::string>;

constexpr int kKills = 200;
constexpr int kMaxDelayMs = 20;
constexpr int kSubkeys = 30;
constexpr const char* kLyro = "\\Software\\Lyrano\\Lyro";
constexpr const char* kDir = "\\Software\\Lyrano\\Ldir\\Dir";
constexpr const char* kSizePos = "\\Software\\Lyrano\\Ldir\\SizePos";

// Lyro and SizePos as Lyrano left them, every value different from its default.
const std::pair<const char*, std::uint32_t> kLyroBefore[] = {
    {"Top", 11},  {"Left", 12},  {"Width", 1000}, {"Height", 800},
    {"pTop", 13}, {"pLeft", 14}, {"pWidth", 900}, {"pHeight", 700},
};
const std::pair<const char*, std::uint32_t> kSizePosBefore[] = {
    {"Top", 21}, {"Left", 22}, {"Width", 1280}, {"Height", 1024}};

std::string dword(std::string_view name, std::int32_t value) {
    return std::string(name) + "=dword:" + std::to_string(value);
}

// Settings of others, which no reset may touch, and Lyrano's own keys in their state before.
void arrangeUnrelated(HiveProbe& probe) {
    probe.setDword("\\Software\\Other\\App", "a", 1);
    probe.setString("\\Software\\Other\\App", "s", "keep me");
    probe.setString("\\Software\\Lyrano", "Version", "3.1");
    probe.setDword("\\Software\\Lyrano\\Ldir\\Sibling\\Deep", "x", 5);
    probe.setDword(kSizePos, "Maximized", 1);
    probe.setString(kSizePos, "Monitor", "DP-1");
}

void arrangeLyrano(Hive& hive, HiveProbe& probe) {
    TRegistry registry(hive);
    registry.DeleteKey(kLyro);
    registry.DeleteKey(kDir);
    for (const auto& [name, value] : kLyroBefore) {
        probe.setDword(kLyro, name, value);
    }
    probe.setString(kLyro, "Extra", "lyrano's own");
    for (int i = 0; i < kSubkeys; ++i) {
        const std::string sub = std::string(kLyro) + "\\Sub" + std::to_string(i);
        probe.setDword(sub, "v", static_cast<std::uint32_t>(i));
        probe.setDword(sub + "\\Inner", "w", static_cast<std::uint32_t>(i));
        probe.setString(std::string(kDir) + "\\Recent" + std::to_string(i), "path", "/tmp/x");
    }
    for (const auto& [name, value] : kSizePosBefore) {
        probe.setDword(kSizePos, name, value);
    }
}

std::string integrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        } else {
            verdict = sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return verdict;
}

bool isPrefixOf(const Lines& part, const Lines& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

class CrashSafetyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SqliteHive hive(file_);
        HiveProbe probe(hive);
        arrangeUnrelated(probe);
        arrangeLyrano(hive, probe);
        unrelatedBefore_ = unrelated(probe);
        lyroBefore_ = probe.values(kLyro);
        for (const auto& d : lyrano::kMainDefaults) {
            lyroDefaults_.push_back(dword(d.name, d.value));
        }
    }

    // Everything that is not Lyrano's to reset, as one comparable list.
    Lines unrelated(HiveProbe& probe) {
        Lines lines = probe.dump("\\Software\\Other");
        for (auto& line : probe.values("\\Software\\Lyrano")) {
            lines.push_back(std::move(line));
        }
        for (auto& line : probe.dump("\\Software\\Lyrano\\Ldir\\Sibling")) {
            lines.push_back(std::move(line));
        }
        for (const char* name : {"Maximized", "Monitor"}) {
            const auto v = probe.value(kSizePos, name);
            lines.push_back(v ? v->name + ":" + std::to_string(v->data.size()) : "missing");
        }
        lines.push_back("Software:" + ::testing::PrintToString(probe.subkeys("\\Software")));
        return lines;
    }

    // What a killed reset may leave: each call whole or not at all, so every key is in one of
    // the states a reset passes through, and nothing else has moved.
    void checkAfterKill(int kill) {
        SCOPED_TRACE("after kill " + std::to_string(kill));
        {
            SqliteHive hive(file_);
            ASSERT_EQ(hive.unusableReason(), "");
            HiveProbe probe(hive);
            EXPECT_EQ(unrelated(probe), unrelatedBefore_);

            // SizePos is never deleted: each of the four is what it was or its default.
            for (std::size_t i = 0; i < lyrano::kSizePosDefaults.size(); ++i) {
                const auto& [name, before] = kSizePosBefore[i];
                const auto v = probe.value(kSizePos, name);
                ASSERT_TRUE(v && v->data.size() == 4) << name;
                const std::uint32_t now =
                    dwordFromBytes(std::span<const std::uint8_t, 4>(v->data.data(), 4));
                EXPECT_TRUE(now == before ||
                            now == static_cast<std::uint32_t>(lyrano::kSizePosDefaults[i].value))
                    << name << " = " << now;
            }

            if (probe.exists(kLyro)) {
                const Lines values = probe.values(kLyro);
                const Lines subkeys = probe.subkeys(kLyro);
                if (values == lyroBefore_) {
                    // Not reached yet, or its subtree partly walked: what is left is as it was.
                    for (const auto& sub : subkeys) {
                        const std::string path = std::string(kLyro) + "\\" + sub;
                        EXPECT_EQ(sub.rfind("Sub", 0), 0u) << sub;
                        EXPECT_EQ(probe.values(path).size(), 1u) << sub;
                        const Lines inner = probe.subkeys(path);
                        EXPECT_TRUE(inner.empty() || inner == Lines{"Inner"}) << sub;
                    }
                } else {
                    // Recreated: the defaults written so far, in their order, and nothing else.
                    EXPECT_TRUE(isPrefixOf(values, lyroDefaults_))
                        << ::testing::PrintToString(values);
                    EXPECT_TRUE(subkeys.empty());
                }
            }
            if (probe.exists(kDir)) {
                EXPECT_TRUE(probe.values(kDir).empty());
                for (const auto& sub : probe.subkeys(kDir)) {
                    EXPECT_EQ(sub.rfind("Recent", 0), 0u) << sub;
                }
            }
            for (const auto& sub : probe.subkeys("\\Software\\Lyrano\\Ldir")) {
                EXPECT_TRUE(sub == "Dir" || sub == "SizePos" || sub == "Sibling") << sub;
            }
        }
        EXPECT_EQ(integrityCheck(file_), "ok");
    }

    testing::TempFolder folder_;
    std::filesystem::path file_ = folder_ / "hkcu.sqlite";
    Lines unrelatedBefore_;
    Lines lyroBefore_;
    Lines lyroDefaults_;
};

TEST_F(CrashSafetyTest, AKilledResetLeavesEveryKeyWholeAndTouchesNothingElse) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMs(0, kMaxDelayMs);
    int survived = 0;
    std::size_t resetsCompleted = 0;
    int killedInFirstRun = 0;
    for (int kill = 1; kill <= kKills; ++kill) {
        {
            testing::ChildProcess child(HIVE_TORTURE, {"reset", file_.string()});
            ASSERT_TRUE(child.waitForOutput("ready\n", std::chrono::seconds(30)))
                << "the helper did not start: " << child.output();
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
            child.kill();
            const std::string& out = child.output();
            const auto runs = static_cast<std::size_t>(std::count(out.begin(), out.end(), '.'));
            resetsCompleted += runs;
            killedInFirstRun += runs == 0 ? 1 : 0;
        }
        checkAfterKill(kill);
        if (HasFatalFailure() || HasNonfatalFailure()) {
            break;
        }
        ++survived;
        // Start every run from Lyrano's own state again, so each kill cuts into real work.
        SqliteHive hive(file_);
        HiveProbe probe(hive);
        arrangeLyrano(hive, probe);
    }
    EXPECT_EQ(survived, kKills);
    std::printf(
        "crash safety: %d of %d kills survived (%d of them before the first reset ended), "
        "%zu resets completed between them\n",
        survived, kKills, killedInFirstRun, resetsCompleted);
}

}  // namespace
}  // namespace lreset
