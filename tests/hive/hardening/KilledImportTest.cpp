// SPDX-License-Identifier: MIT
// An import killed at any moment leaves the hive exactly as it was or exactly as the whole text
// makes it, never in between: lyrano-reg applies the text as one batch. Each row kills a child
// import after a delay, from before it has opened the hive to after it has committed. An import
// stopped by a signal undoes itself, closes the hive and ends by that signal; one whose hive is
// deleted under it leaves nothing that would harm the next hive there.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "RegTextWriter.h"
#include "SqliteHive.h"
#include "TempFolder.h"

namespace lreset {
namespace {

constexpr int kKeys = 20000;

std::string exported(const std::filesystem::path& file) {
    SqliteHive hive(file);
    EXPECT_EQ(hive.unusableReason(), "");
    std::string text;
    EXPECT_EQ(exportRegText(hive, "", &text), RegStatus::kSuccess);
    return text;
}

// A text that removes a tree the hive holds and writes many keys with a value each.
std::string bigImport() {
    std::string text =
        "Windows Registry Editor Version 5.00\n\n[-HKEY_CURRENT_USER\\Software\\Old]\n";
    for (int i = 0; i < kKeys; ++i) {
        text += "[HKEY_CURRENT_USER\\Software\\New\\K" + std::to_string(i) +
                "]\n\"v\"=dword:" + std::to_string(i % 10) + "\n";
    }
    return text;
}

// The hive before the import, the text, and what the whole text makes of the hive, made once.
class KilledImportTest : public ::testing::TestWithParam<int> {
  protected:
    // Made by the first case that runs. A failure there fails every case: one in
    // SetUpTestSuite would only have them reported as skipped, which ctest counts as passed.
    void SetUp() override {
        static bool tried = false;
        if (!tried) {
            tried = true;
            prepare();
        }
        ASSERT_NE(whole_, nullptr) << "the hives before and after the import were not made";
    }
    static void prepare() {
        folder_ = new testing::TempFolder;
        std::ofstream(text(), std::ios::binary) << bigImport();
        std::string oldTree = "Windows Registry Editor Version 5.00\n\n";
        for (int i = 0; i < 50; ++i) {
            oldTree += "[HKEY_CURRENT_USER\\Software\\Old\\K" + std::to_string(i) + "\\Deep]\n";
        }
        const auto seed = *folder_ / "seed.reg";
        std::ofstream(seed, std::ios::binary) << oldTree;
        testing::ChildProcess seeding(LYRANO_REG,
                                      {"--hive", seeded().string(), "import", seed.string()});
        ASSERT_EQ(seeding.wait(std::chrono::seconds(60)), 0);
        before_ = new std::string(exported(seeded()));
        const auto whole = *folder_ / "whole.sqlite";
        std::filesystem::copy_file(seeded(), whole);
        testing::ChildProcess complete(LYRANO_REG,
                                       {"--hive", whole.string(), "import", text().string()});
        ASSERT_EQ(complete.wait(std::chrono::seconds(120)), 0);
        const std::string wholeText = exported(whole);
        ASSERT_NE(wholeText, *before_);
        whole_ = new std::string(wholeText);
    }
    static void TearDownTestSuite() {
        delete before_;
        delete whole_;
        delete folder_;
    }
    static std::filesystem::path text() { return *folder_ / "big.reg"; }
    static std::filesystem::path seeded() { return *folder_ / "seeded.sqlite"; }

    static inline testing::TempFolder* folder_ = nullptr;
    static inline std::string* before_ = nullptr;
    static inline std::string* whole_ = nullptr;
};

TEST_P(KilledImportTest, LeavesTheHiveAsItWasOrAsTheWholeTextMakesIt) {
    testing::TempFolder folder;
    const auto hive = folder / "hkcu.sqlite";
    std::filesystem::copy_file(seeded(), hive);

    testing::ChildProcess import(LYRANO_REG, {"--hive", hive.string(), "import", text().string()});
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
    import.kill();

    const std::string after = exported(hive);
    EXPECT_TRUE(after == *before_ || after == *whole_)
        << "killed after " << GetParam() << " ms, the hive holds part of the import ("
        << after.size() << " bytes of text, " << before_->size() << " before, " << whole_->size()
        << " after)";
}

INSTANTIATE_TEST_SUITE_P(Delays, KilledImportTest,
                         ::testing::Values(0, 5, 20, 50, 100, 200, 400, 800, 1600));

bool hasCompanions(const std::filesystem::path& hive) {
    return std::filesystem::exists(hive.string() + "-wal") ||
           std::filesystem::exists(hive.string() + "-shm");
}

TEST_F(KilledImportTest, AnImportStoppedBySignalUndoesItselfAndClosesTheHive) {
    int undone = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const int delayMs : {50, 300}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " after " + std::to_string(delayMs) +
                         " ms");
            testing::TempFolder folder;
            const auto hive = folder / "réglages 日本.sqlite";
            std::filesystem::copy_file(seeded(), hive);
            testing::ChildProcess import(LYRANO_REG,
                                         {"--hive", hive.string(), "import", text().string()});
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            import.signal(signal);
            const auto status = import.wait(std::chrono::seconds(60));
            ASSERT_TRUE(status == -signal || status == 0) << "ended with " << status.value_or(999);
            EXPECT_FALSE(hasCompanions(hive)) << "the hive's log outlived the import";
            // A signal that came after the commit finds nothing left to undo.
            const std::string after = exported(hive);
            if (status == 0) {
                EXPECT_EQ(after, *whole_);
            } else {
                EXPECT_TRUE(after == *before_ || after == *whole_) << "part of the import is left";
            }
            undone += after == *before_ ? 1 : 0;
        }
    }
    std::printf("%d of 6 imports were stopped and undone, the others were done first\n", undone);
}

TEST_F(KilledImportTest, AHiveDeletedDuringAnImportLeavesAWorkingNewHive) {
    for (const int delayMs : {20, 200, 600}) {
        SCOPED_TRACE("deleted after " + std::to_string(delayMs) + " ms");
        testing::TempFolder folder;
        const auto hive = folder / "hkcu.sqlite";
        std::filesystem::copy_file(seeded(), hive);
        testing::ChildProcess import(LYRANO_REG,
                                     {"--hive", hive.string(), "import", text().string()});
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        std::filesystem::remove(hive);
        ASSERT_TRUE(import.wait(std::chrono::seconds(60)).has_value());

        // Whatever the import did went with the file it began on (or, deleted before the
        // import opened it, into a new one); the user's new hive there works, and nothing of
        // the old file comes back into it.
        EXPECT_FALSE(hasCompanions(hive));
        SqliteHive fresh(hive);
        EXPECT_EQ(fresh.unusableReason(), "");
        HiveKey key = 0;
        EXPECT_EQ(fresh.createKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro", kKeyAllAccess, &key,
                                  nullptr),
                  RegStatus::kSuccess);
        std::string text;
        ASSERT_EQ(exportRegText(fresh, "Software", &text), RegStatus::kSuccess);
        EXPECT_EQ(text.find("Software\\Old"), std::string::npos);
    }
}

}  // namespace
}  // namespace lreset
