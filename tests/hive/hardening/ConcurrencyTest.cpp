// SPDX-License-Identifier: MIT
// Lyrano and lreset on one hive at the same time: a second process writing its settings while
// resets run loses none of them, and a hive held by someone else for too long makes a call fail
// cleanly rather than wait for ever or change half of what it meant to.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Exception.h"
#include "FileBytes.h"
#include "HiveProbe.h"
#include "RegStatusPrinter.h"
#include "ResetProcedure.h"
#include "SqliteHive.h"
#include "TempFolder.h"

namespace lreset {
namespace {

using testing::HiveProbe;
using namespace std::chrono_literals;

constexpr int kResets = 100;
constexpr int kWrites = 10000;
constexpr int kPauseMs = 5;

// "span FIRST LAST" from a hive_torture run: when its first call began and its last one ended.
std::pair<long long, long long> spanOf(const std::string& output) {
    long long first = 0;
    long long last = -1;
    const auto at = output.rfind("span ");
    if (at != std::string::npos) {
        std::sscanf(output.c_str() + at, "span %lld %lld", &first, &last);
    }
    return {first, last};
}

using testing::fileBytes;

std::uint32_t dwordOf(const HiveValue& v) {
    return v.data.size() == 4 ? dwordFromBytes(std::span<const std::uint8_t, 4>(v.data.data(), 4))
                              : 0xFFFFFFFFu;
}

TEST(ConcurrentWriterTest, ValuesWrittenDuringResetsAreAllKept) {
    testing::TempFolder folder;
    const auto file = folder / "hkcu.sqlite";
    {
        SqliteHive hive(file);
        HiveProbe(hive).setDword("\\Software\\Lyrano\\Ldir\\SizePos", "Width", 1280);
    }
    // The writer first, then the resets, spaced out so that they fall among its writes.
    testing::ChildProcess writer(HIVE_TORTURE, {"write", file.string(), std::to_string(kWrites)});
    ASSERT_TRUE(writer.waitForOutput("ready\n", 30s)) << writer.output();
    testing::ChildProcess resets(
        HIVE_TORTURE, {"reset", file.string(), std::to_string(kResets), std::to_string(kPauseMs)});
    const auto writerStatus = writer.wait(170s);
    const auto resetStatus = resets.wait(170s);
    ASSERT_EQ(writerStatus, 0) << "the writer did not finish";
    ASSERT_EQ(resetStatus, 0) << "the resets did not finish";

    int written = 0;
    int busy = -1;
    long resetsDone = 0;
    long resetsFailed = -1;
    SqliteHive hive(file);
    ASSERT_EQ(hive.unusableReason(), "");
    std::istringstream lines(writer.output());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ok ", 0) == 0) {
            const auto bar1 = line.find('|');
            const auto bar2 = line.find('|', bar1 + 1);
            const std::string path = line.substr(3, bar1 - 3);
            const std::string name = line.substr(bar1 + 1, bar2 - bar1 - 1);
            const auto value = static_cast<std::uint32_t>(std::stoul(line.substr(bar2 + 1)));
            HiveKey key = 0;
            HiveValue stored;
            ASSERT_EQ(hive.openKey(kHkeyCurrentUser, path, kKeyRead, &key), RegStatus::kSuccess)
                << path;
            EXPECT_EQ(hive.queryValue(key, name, &stored), RegStatus::kSuccess) << name;
            EXPECT_EQ(dwordOf(stored), value) << name;
            hive.closeKey(key);
            ++written;
        } else if (line.starts_with("written ")) {
            std::sscanf(line.c_str(), "written %*d busy %d", &busy);
        }
    }
    std::sscanf(resets.output().substr(resets.output().find("resets")).c_str(),
                "resets %ld failed %ld", &resetsDone, &resetsFailed);
    const auto [writerFirst, writerLast] = spanOf(writer.output());
    const auto [resetsFirst, resetsLast] = spanOf(resets.output());
    const long long overlapMs =
        std::min(writerLast, resetsLast) - std::max(writerFirst, resetsFirst);
    EXPECT_GT(overlapMs, 0) << "the resets did not run while the writer wrote";
    EXPECT_EQ(written + busy, kWrites);
    EXPECT_EQ(resetsDone + resetsFailed, kResets);
    EXPECT_GT(written, 0);
    EXPECT_GT(resetsDone, 0);
    // The last reset that went through left SizePos's four at their defaults.
    EXPECT_EQ(dwordOf(*HiveProbe(hive).value("\\Software\\Lyrano\\Ldir\\SizePos", "Width")), 640u);
    std::printf(
        "concurrent writer: %d of %d values written and all kept, %d refused as busy; "
        "%ld of %d resets done, %ld failed; %lld ms of the writer's %lld ms shared with resets\n",
        written, kWrites, busy, resetsDone, kResets, resetsFailed, overlapMs,
        writerLast - writerFirst);
}

// A connection of another program that holds the write lock of the hive past the busy wait.
class LockedHiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HiveProbe(hive_).setDword("\\Software\\Lyrano\\Lyro", "Top", 1);
        ASSERT_EQ(sqlite3_open_v2(file_.string().c_str(), &other_, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(other_); }

    std::string snapshot() {
        return fileBytes(file_) + "|wal|" + fileBytes(file_.string() + "-wal");
    }

    testing::TempFolder folder_;
    std::filesystem::path file_ = folder_ / "hkcu.sqlite";
    SqliteHive hive_{file_};
    sqlite3* other_ = nullptr;
};

TEST_F(LockedHiveTest, AWriteGivesUpAfterTheBusyWaitAndChangesNothing) {
    HiveKey lyro = 0;
    ASSERT_EQ(hive_.openKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro", kKeyAllAccess, &lyro),
              RegStatus::kSuccess);
    const std::uint8_t two[4] = {2, 0, 0, 0};
    HiveKey created = 0;
    const std::pair<const char*, std::function<RegStatus()>> writes[] = {
        {"setValue", [&] { return hive_.setValue(lyro, "Top", kRegDword, two); }},
        {"createKey with keys in between",
         [&] {
             return hive_.createKey(kHkeyCurrentUser, "Software\\New\\Deeper", kKeyAllAccess,
                                    &created, nullptr);
         }},
        {"deleteKey", [&] { return hive_.deleteKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro"); }},
    };
    const std::string before = snapshot();
    int refused = 0;
    for (const auto& [what, write] : writes) {
        const auto start = std::chrono::steady_clock::now();
        const RegStatus status = write();
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(status, RegStatus::kBusy) << what;
        // It did wait for the other program, and then it did stop waiting.
        EXPECT_GE(waited, std::chrono::milliseconds(SqliteHive::kBusyTimeoutMs / 2)) << what;
        EXPECT_LT(waited, std::chrono::milliseconds(SqliteHive::kBusyTimeoutMs * 5)) << what;
        refused += status == RegStatus::kBusy ? 1 : 0;
    }
    EXPECT_EQ(snapshot(), before);

    // Readers are not held up by a writer, and once the lock goes, writes go through again.
    HiveProbe probe(hive_);
    EXPECT_EQ(probe.values("\\Software\\Lyrano\\Lyro"), std::vector<std::string>{"Top=dword:1"});
    EXPECT_FALSE(probe.exists("\\Software\\New"));
    ASSERT_EQ(sqlite3_exec(other_, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(hive_.setValue(lyro, "Top", kRegDword, two), RegStatus::kSuccess);
    EXPECT_EQ(probe.values("\\Software\\Lyrano\\Lyro"), std::vector<std::string>{"Top=dword:2"});
    std::printf("busy hive: %d writes refused with kBusy, nothing changed\n", refused);
}

// Only a key that must be made waits for the other program: lreset's window opens Lyrano's key
// with create at its first paint, which must not freeze while Lyrano writes.
TEST_F(LockedHiveTest, CreateKeyOpensAKeyThatIsThereWithoutWaiting) {
    const auto start = std::chrono::steady_clock::now();
    HiveKey key = 0;
    bool created = true;
    EXPECT_EQ(
        hive_.createKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro", kKeyAllAccess, &key, &created),
        RegStatus::kSuccess);
    EXPECT_FALSE(created);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(SqliteHive::kBusyTimeoutMs / 2));
    hive_.closeKey(key);
}

// A reset makes a dozen calls; on a hive that another program holds, the whole reset waits for
// it once, so that lreset's window does not freeze for a busy wait per call.
TEST_F(LockedHiveTest, AResetWaitsForABusyHiveOnceNotOncePerCall) {
    ASSERT_EQ(sqlite3_exec(other_, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int i = 0; i < 10; ++i) {
        HiveProbe(hive_).setDword("\\Software\\Lyrano\\Lyro\\Été " + std::to_string(i), "Clé", 1);
    }
    ASSERT_EQ(sqlite3_exec(other_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string before = snapshot();
    struct : MessageLog {
        void append(std::string_view) override {}
    } log;
    struct : Prompt {
        int ask(std::string_view, std::string_view, std::uint32_t) override { return kIdOk; }
    } ok;

    const auto start = std::chrono::steady_clock::now();
    ResetReport report;
    try {
        report = runResetProcedure(hive_, log, ok);
    } catch (const Exception&) {
        // A stage that found the hive busy may raise; the wait is what is looked at here.
    }
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(snapshot(), before);
    // One busy wait in all, with room for a slow machine; a wait per call took over 20 s.
    EXPECT_LT(waited, std::chrono::milliseconds(SqliteHive::kBusyTimeoutMs * 3));
    std::printf("a reset on a busy hive with 10 subkeys gave up after %lld ms\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
}

}  // namespace
}  // namespace lreset
