// SPDX-License-Identifier: MIT
// Values of tens of megabytes to a gigabyte through the real program: a backup of one exported
// to a file imports back whole, within twice its text in memory, and a text holding a value no
// hive can hold is refused before a hive is even made. Each case takes seconds and hundreds of
// megabytes of disk and memory: they carry the "slow" label.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Hive.h"
#include "OpenedKey.h"
#include "RegStatusPrinter.h"
#include "SqliteHive.h"
#include "TempFolder.h"

namespace lreset {
namespace {

namespace fs = std::filesystem;

// Where a user would keep such a value, in names a backup must carry unharmed.
constexpr std::string_view kKeyArgument = "\\Software\\Lyrano\\Données\\日本";
constexpr std::string_view kKeyPath = "Software\\Lyrano\\Données\\日本";
constexpr std::string_view kValueName = "Clé";

struct Outcome {
    int status = -1;
    std::string err;
    double peakMiB = 0;  // the program's peak resident memory
};

class LargeValue : public ::testing::Test {
  protected:
    // Runs lyrano-reg on the hive of the temporary folder, with `args` as they are.
    Outcome run(const std::vector<std::string>& args) {
        const fs::path err = dir_.path() / "stderr";
        std::vector<std::string> all = {LYRANO_REG_BINARY, "--hive", hivePath().string()};
        all.insert(all.end(), args.begin(), args.end());
        const pid_t child = ::fork();
        if (child == 0) {
            std::vector<char*> argv;
            for (std::string& arg : all) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            if (std::freopen(err.c_str(), "w", stderr) == nullptr) {
                ::_exit(126);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        Outcome result;
        int status = 0;
        rusage usage{};
        if (child > 0 && ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
        }
        result.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
        std::ifstream in(err, std::ios::binary);
        result.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return result;
    }

    fs::path hivePath() const { return dir_.path() / "hive.sqlite"; }

    lreset::testing::TempFolder dir_;
};

// 42 MiB of binary data is exported as some 270 MiB of UTF-16 text: more than the 256 MiB an
// import once took, which lost such a value for good after a reset.
TEST_F(LargeValue, BinaryValueExportedToAFileImportsBackWhole) {
    std::vector<std::uint8_t> data(std::size_t{42} << 20);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    }
    {
        SqliteHive hive(hivePath());
        OpenedKey key(hive);
        ASSERT_EQ(key.create(kKeyPath, kKeySetValue), RegStatus::kSuccess);
        ASSERT_EQ(hive.setValue(key.get(), kValueName, kRegBinary, data), RegStatus::kSuccess);
        ASSERT_EQ(hive.setValue(key.get(), "Petit", kRegDword, std::vector<std::uint8_t>(4, 7)),
                  RegStatus::kSuccess);
    }
    const fs::path backup = dir_.path() / "sauvegarde.reg";
    const Outcome exported = run({"export", std::string(kKeyArgument), backup.string()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const double textMiB = static_cast<double>(fs::file_size(backup)) / (1 << 20);
    ASSERT_GT(textMiB, 256);

    const Outcome deleted = run({"delete", std::string(kKeyArgument), std::string(kValueName)});
    ASSERT_EQ(deleted.status, 0) << deleted.err;
    const Outcome imported = run({"import", backup.string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_LE(imported.peakMiB, 2 * textMiB + 64) << "text of " << textMiB << " MiB";

    SqliteHive hive(hivePath());
    OpenedKey key(hive);
    ASSERT_EQ(key.open(kKeyPath, kKeyQueryValue), RegStatus::kSuccess);
    HiveValue value;
    ASSERT_EQ(hive.queryValue(key.get(), kValueName, &value), RegStatus::kSuccess);
    EXPECT_EQ(value.type, kRegBinary);
    EXPECT_TRUE(value.data == data) << value.data.size() << " bytes back of " << data.size();
}

// A string of half a billion characters is more than a value holds once stored as UTF-16. The
// text says so from its size alone: no hive is made where there was none, and one that was
// there keeps what it held.
TEST_F(LargeValue, ValueNoHiveHoldsIsRefusedBeforeAnythingIsWritten) {
    const fs::path text = dir_.path() / "trop-grand.reg";
    {
        std::ofstream out(text, std::ios::binary);
        out << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER" << kKeyArgument
            << "]\n\"Petit\"=dword:00000001\n\"" << kValueName << "\"=\"";
        const std::string chunk(std::size_t{1} << 20, 'a');
        const std::size_t characters = kMaxValueSize / 2;  // with the NUL, 2 bytes too many
        for (std::size_t left = characters; left > 0; left -= std::min(left, chunk.size())) {
            out.write(chunk.data(), static_cast<std::streamsize>(std::min(left, chunk.size())));
        }
        out << "\"\n";
        ASSERT_TRUE(out.good());
    }
    const std::string refusal = "lyrano-reg: line 5: value data of more than " +
                                std::to_string(kMaxValueSize) + " bytes, which no value holds\n";

    const Outcome first = run({"import", text.string()});
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.err, refusal);
    EXPECT_FALSE(fs::exists(hivePath()));

    const Outcome set = run({"set", std::string(kKeyArgument), "Petit", "dword:2"});
    ASSERT_EQ(set.status, 0) << set.err;
    const Outcome again = run({"import", text.string()});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, refusal);
    SqliteHive hive(hivePath());
    OpenedKey key(hive);
    ASSERT_EQ(key.open(kKeyPath, kKeyQueryValue), RegStatus::kSuccess);
    HiveValue value;
    ASSERT_EQ(hive.queryValue(key.get(), "Petit", &value), RegStatus::kSuccess);
    EXPECT_EQ(value.data, std::vector<std::uint8_t>({2, 0, 0, 0}));
    EXPECT_EQ(hive.queryValue(key.get(), kValueName, nullptr), RegStatus::kNotFound);
}

// The limit is one the SQLite hive keeps: a value of kMaxValueSize bytes under the longest
// name is stored, one byte more is refused as a parameter, not as a failing file.
TEST_F(LargeValue, HiveHoldsUpToTheLimitUnderTheLongestName) {
    SqliteHive hive(hivePath());
    OpenedKey key(hive);
    ASSERT_EQ(key.create(kKeyPath, kKeySetValue | kKeyQueryValue), RegStatus::kSuccess);
    std::string longest;
    for (std::size_t i = 0; i < kMaxValueNameLength; ++i) {
        longest += "日";
    }
    std::vector<std::uint8_t> data(kMaxValueSize + 1, 0x5A);
    EXPECT_EQ(hive.setValue(key.get(), longest, kRegBinary, data), RegStatus::kInvalidParameter);
    data.pop_back();
    EXPECT_EQ(hive.setValue(key.get(), longest, kRegBinary, data), RegStatus::kSuccess);
}

}  // namespace
}  // namespace lreset
