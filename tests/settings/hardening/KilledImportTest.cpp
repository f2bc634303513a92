// An import killed at any moment leaves the hive exactly as it was or exactly as the whole text
// makes it, never in between: lyrano-reg applies the text as one batch. Each row kills a child
// import after a delay, from before it has opened the hive to after it has committed.
#include <gtest/gtest.h>

#include <chrono>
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

class KilledImportTest : public ::testing::TestWithParam<int> {};

TEST_P(KilledImportTest, LeavesTheHiveAsItWasOrAsTheWholeTextMakesIt) {
    testing::TempFolder folder;
    const auto hive = folder / "hkcu.sqlite";
    const auto text = folder / "big.reg";
    std::ofstream(text, std::ios::binary) << bigImport();
    std::string oldTree = "Windows Registry Editor Version 5.00\n\n";
    for (int i = 0; i < 50; ++i) {
        oldTree += "[HKEY_CURRENT_USER\\Software\\Old\\K" + std::to_string(i) + "\\Deep]\n";
    }
    const auto seed = folder / "seed.reg";
    std::ofstream(seed, std::ios::binary) << oldTree;
    testing::ChildProcess seeding(LYRANO_REG, {"--hive", hive.string(), "import", seed.string()});
    ASSERT_EQ(seeding.wait(std::chrono::seconds(60)), 0);
    const std::string before = exported(hive);
    // What the whole text makes of it, on a copy.
    const auto whole = folder / "whole.sqlite";
    std::filesystem::copy_file(hive, whole);
    testing::ChildProcess complete(LYRANO_REG, {"--hive", whole.string(), "import", text.string()});
    ASSERT_EQ(complete.wait(std::chrono::seconds(120)), 0);
    const std::string wholeText = exported(whole);
    ASSERT_NE(wholeText, before);

    testing::ChildProcess import(LYRANO_REG, {"--hive", hive.string(), "import", text.string()});
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
    import.kill();

    const std::string after = exported(hive);
    EXPECT_TRUE(after == before || after == wholeText)
        << "killed after " << GetParam() << " ms, the hive holds part of the import ("
        << after.size() << " bytes of text, " << before.size() << " before, " << wholeText.size()
        << " after)";
}

INSTANTIATE_TEST_SUITE_P(Delays, KilledImportTest,
                         ::testing::Values(0, 5, 20, 50, 100, 200, 400, 800, 1600));

}  // namespace
}  // namespace lreset
