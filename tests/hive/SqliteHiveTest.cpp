// SPDX-License-Identifier: MIT
// The SQLite hive's own side: the file it makes and keeps, and the files it refuses to touch.
// The registry's rules are the contract cases (contract/ContractCases.cpp), which run on this
// hive too; the few kept here are sharper than the contract's, or beyond what it asks of every
// backend.
#include "SqliteHive.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <random>

#include "FileBytes.h"
#include "HiveProbe.h"
#include "RegStatusPrinter.h"
#include "TempFolder.h"

namespace lreset {
namespace {

using testing::HiveProbe;

using testing::fileBytes;

class SqliteHiveTest : public ::testing::Test {
  protected:
    HiveKey open(std::string_view path, RegAccess access = kKeyAllAccess) {
        HiveKey key = 0;
        EXPECT_EQ(hive_.openKey(kHkeyCurrentUser, path, access, &key), RegStatus::kSuccess);
        return key;
    }
    HiveKey create(std::string_view path) {
        HiveKey key = 0;
        EXPECT_EQ(hive_.createKey(kHkeyCurrentUser, path, kKeyAllAccess, &key, nullptr),
                  RegStatus::kSuccess);
        return key;
    }

    testing::TempFolder folder_;
    SqliteHive hive_{folder_ / "nested" / "lyrano" / "hkcu.sqlite"};
    HiveProbe probe_{hive_};
};

TEST_F(SqliteHiveTest, CreatesTheFileAndItsFolderOnFirstUse) {
    EXPECT_EQ(hive_.unusableReason(), "");
    EXPECT_TRUE(std::filesystem::exists(folder_ / "nested" / "lyrano" / "hkcu.sqlite"));
}

// Each value its own data, so that a rewrite reaching past the one name shows.
TEST_F(SqliteHiveTest, RewritingAValueLeavesTheOtherValuesAlone) {
    probe_.setDword("K", "zeta", 1);
    probe_.setDword("K", "Alpha", 2);
    probe_.setDword("K", "ZETA", 3);  // replaces in place, keeps the first spelling
    EXPECT_EQ(probe_.values("K"), (std::vector<std::string>{"zeta=dword:3", "Alpha=dword:2"}));
}

// From the predefined root rather than from a key opened below it; an empty name between two
// backslashes is no level at all.
TEST_F(SqliteHiveTest, PathsFromTheRootFollowTheRegistrysRules) {
    struct Case {
        const char* path;
        RegStatus open;
    };
    create("A\\B");
    const Case cases[] = {
        {"", RegStatus::kSuccess},
        {"A\\\\B", RegStatus::kBadPathName},
    };
    for (const auto& c : cases) {
        HiveKey key = 0;
        EXPECT_EQ(hive_.openKey(kHkeyCurrentUser, c.path, kKeyRead, &key), c.open) << c.path;
    }
}

// The whole depth in a single call, and the refusal beyond it named.
TEST_F(SqliteHiveTest, KeysNestAt512LevelsAndADeeperOneIsAnInvalidParameter) {
    std::string deep;
    for (std::size_t level = 0; level < kMaxKeyDepth; ++level) {
        deep += (level ? "\\" : "") + std::string("d");
    }
    HiveKey key = 0;
    ASSERT_EQ(hive_.createKey(kHkeyCurrentUser, deep, kKeyAllAccess, &key, nullptr),
              RegStatus::kSuccess);
    EXPECT_EQ(hive_.createKey(key, "one-too-many", kKeyAllAccess, &key, nullptr),
              RegStatus::kInvalidParameter);
}

// The key's own rights: a handle to it makes no children, and the key goes only once they are
// back, although it has no subkey that could hold it.
TEST_F(SqliteHiveTest, ARestrictedKeyRefusesChildrenAndDeletionUntilItsRightsAreBack) {
    create("Software\\Lyrano\\Lyro");
    probe_.setRights("Software\\Lyrano\\Lyro", kKeyRead);
    HiveKey key = open("Software\\Lyrano\\Lyro", kKeyRead);
    EXPECT_EQ(hive_.createKey(key, "Child", kKeyAllAccess, &key, nullptr),
              RegStatus::kAccessDenied);
    EXPECT_EQ(hive_.deleteKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro"),
              RegStatus::kAccessDenied);
    probe_.setRights("Software\\Lyrano\\Lyro", kKeyAllAccess);
    EXPECT_EQ(hive_.deleteKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro"), RegStatus::kSuccess);
}

TEST_F(SqliteHiveTest, ADeletedKeysHandleNeverReachesItsNamesakeAndClosesOnlyOnce) {
    create("P\\Q");
    const HiveKey stale = open("P\\Q");
    ASSERT_EQ(hive_.deleteKey(kHkeyCurrentUser, "P\\Q"), RegStatus::kSuccess);
    create("P\\Q");  // another key of the same name, which the stale handle must not reach
    const std::uint8_t byte = 0;
    EXPECT_EQ(hive_.setValue(stale, "v", kRegBinary, {&byte, 1}), RegStatus::kKeyDeleted);
    EXPECT_EQ(hive_.closeKey(stale), RegStatus::kSuccess);
    EXPECT_EQ(hive_.closeKey(stale), RegStatus::kInvalidHandle);
}

TEST_F(SqliteHiveTest, ValuesAreStoredAsGivenAndRemovable) {
    const HiveKey key = create("V");
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 255};
    ASSERT_EQ(hive_.setValue(key, "", kRegBinary, bytes), RegStatus::kSuccess);
    ASSERT_EQ(hive_.setValue(key, "empty", kRegSz, {}), RegStatus::kSuccess);
    HiveValue v;
    ASSERT_EQ(hive_.queryValue(key, "", &v), RegStatus::kSuccess);
    EXPECT_EQ(v.type, kRegBinary);
    EXPECT_EQ(v.data, bytes);
    ASSERT_EQ(hive_.queryValue(key, "EMPTY", &v), RegStatus::kSuccess);
    EXPECT_TRUE(v.data.empty());
    EXPECT_EQ(hive_.deleteValue(key, "Empty"), RegStatus::kSuccess);
    EXPECT_EQ(hive_.deleteValue(key, "Empty"), RegStatus::kNotFound);
    EXPECT_EQ(hive_.queryValue(key, "empty", &v), RegStatus::kNotFound);
}

TEST_F(SqliteHiveTest, EveryChangeIsOnDiskForTheNextReader) {
    probe_.setDword("Software\\Lyrano\\Lyro", "Top", 9);
    SqliteHive second(hive_.file());
    HiveProbe other(second);
    EXPECT_EQ(other.values("Software\\Lyrano\\Lyro"), std::vector<std::string>{"Top=dword:9"});
}

// Files that are not a hive of ours: every open with all rights fails, the file stays as it
// was byte for byte, and the hive says why.
class ForeignFileTest : public ::testing::TestWithParam<const char*> {};

std::string makeForeignFile(const std::string& kind, const std::filesystem::path& file) {
    if (kind == "another program's database" || kind == "a newer hive") {
        sqlite3* db = nullptr;
        sqlite3_open(file.string().c_str(), &db);
        const std::string sql =
            kind == "a newer hive"
                ? "PRAGMA application_id = " + std::to_string(SqliteHive::kApplicationId) +
                      "; PRAGMA user_version = 99; CREATE TABLE keys(x);"
                : "CREATE TABLE notes(text); INSERT INTO notes VALUES ('mine');";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    } else {
        std::ofstream out(file, std::ios::binary);
        if (kind == "random bytes") {
            std::mt19937 random(42);
            for (int i = 0; i < 8192; ++i) {
                out.put(static_cast<char>(random() & 0xFF));
            }
        } else if (kind == "a truncated hive") {
            out.close();
            std::filesystem::remove(file);
            {
                SqliteHive real(file);
                HiveProbe(real).setString("Software\\Lyrano\\Lyro", "Big", std::string(20000, 'x'));
            }
            const std::string whole = fileBytes(file);
            std::ofstream cut(file, std::ios::binary | std::ios::trunc);
            cut.write(whole.data(), static_cast<std::streamsize>(whole.size() / 2));
        }
    }
    return fileBytes(file);
}

TEST_P(ForeignFileTest, IsNeverWrittenAndRefusesEveryOpen) {
    testing::TempFolder folder;
    const auto file = folder / "hkcu.sqlite";
    const std::string before = makeForeignFile(GetParam(), file);
    {
        SqliteHive hive(file);
        EXPECT_NE(hive.unusableReason(), "");
        HiveKey key = 0;
        EXPECT_NE(hive.createKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro", kKeyAllAccess, &key,
                                 nullptr),
                  RegStatus::kSuccess);
        EXPECT_NE(hive.openKey(kHkeyCurrentUser, "", kKeyAllAccess, &key), RegStatus::kSuccess);
    }
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_FALSE(std::filesystem::exists(folder / "hkcu.sqlite-wal"));
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignFileTest,
                         ::testing::Values("an empty file", "random bytes",
                                           "another program's database", "a newer hive",
                                           "a truncated hive"));

TEST(SqliteHiveFolderTest, AFolderWhereTheFileShouldBeIsRefused) {
    testing::TempFolder folder;
    std::filesystem::create_directory(folder / "hkcu.sqlite");
    SqliteHive hive(folder / "hkcu.sqlite");
    EXPECT_NE(hive.unusableReason().find("folder"), std::string::npos);
    HiveKey key = 0;
    EXPECT_NE(hive.openKey(kHkeyCurrentUser, "", kKeyAllAccess, &key), RegStatus::kSuccess);
}

}  // namespace
}  // namespace lreset

namespace lreset {
namespace {

using testing::HiveProbe;

class SqliteHiveBatchTest : public ::testing::Test {
  protected:
    testing::TempFolder folder_;
    SqliteHive hive_{folder_ / "hkcu.sqlite"};
    HiveProbe probe_{hive_};
};

TEST_F(SqliteHiveBatchTest, AnUndoneBatchLeavesTheHiveAsItWasAndItsKeysHandlesGoWithIt) {
    probe_.setDword("\\Software\\Kept", "k", 1);
    const auto before = probe_.dump("");
    ASSERT_EQ(hive_.beginBatch(), RegStatus::kSuccess);
    HiveKey made = 0;
    ASSERT_EQ(hive_.createKey(kHkeyCurrentUser, "Software\\New", kKeyAllAccess, &made, nullptr),
              RegStatus::kSuccess);
    probe_.setDword("\\Software\\Kept", "k", 2);
    ASSERT_EQ(hive_.deleteKey(kHkeyCurrentUser, "Software\\Kept"), RegStatus::kSuccess);
    ASSERT_EQ(hive_.endBatch(false), RegStatus::kSuccess);
    EXPECT_EQ(probe_.dump(""), before);
    // The undone key's id is free again; its old handle must not reach the key that gets it.
    probe_.setDword("\\Software\\Other", "o", 3);
    EXPECT_EQ(hive_.setValue(made, "x", kRegDword, dwordBytes(4)), RegStatus::kKeyDeleted);
    EXPECT_EQ(probe_.values("\\Software\\Other"), std::vector<std::string>{"o=dword:3"});
}

TEST_F(SqliteHiveBatchTest, AnInnerBatchUndoesOnlyItsOwnCallsAndARefusedCallNoneOfTheOthers) {
    ASSERT_EQ(hive_.beginBatch(), RegStatus::kSuccess);
    probe_.setDword("\\Software\\Outer", "a", 1);
    ASSERT_EQ(hive_.beginBatch(), RegStatus::kSuccess);
    probe_.setDword("\\Software\\Inner", "b", 2);
    ASSERT_EQ(hive_.endBatch(false), RegStatus::kSuccess);
    // A call the hive refuses inside the batch changes nothing and the batch goes on.
    EXPECT_EQ(hive_.deleteKey(kHkeyCurrentUser, "Software"), RegStatus::kAccessDenied);
    probe_.setDword("\\Software\\Outer", "c", 3);
    ASSERT_EQ(hive_.endBatch(true), RegStatus::kSuccess);
    EXPECT_EQ(probe_.dump(""),
              (std::vector<std::string>{"[]", "[\\Software]", "[\\Software\\Outer]", "a=dword:1",
                                        "c=dword:3"}));
    EXPECT_EQ(hive_.endBatch(true), RegStatus::kInvalidParameter);
}

TEST_F(SqliteHiveBatchTest, AnotherProgramWaitsForTheBatchAndSeesItWhole) {
    ASSERT_EQ(hive_.beginBatch(), RegStatus::kSuccess);
    probe_.setDword("\\Software\\A", "a", 1);
    SqliteHive other(folder_ / "hkcu.sqlite");
    HiveKey key = 0;
    EXPECT_EQ(other.openKey(kHkeyCurrentUser, "Software\\A", kKeyRead, &key), RegStatus::kNotFound);
    ASSERT_EQ(hive_.endBatch(true), RegStatus::kSuccess);
    EXPECT_EQ(HiveProbe(other).values("\\Software\\A"), std::vector<std::string>{"a=dword:1"});
}

// Walks from either end, and the cached listings behind them, give what the key holds now,
// whoever changed it since the last step.
TEST_F(SqliteHiveBatchTest, WalksByIndexFollowChangesMadeBetweenSteps) {
    for (const char* name : {"d", "b", "a", "c"}) {
        probe_.create(std::string("\\Software\\") + name);
    }
    HiveKey software = 0;
    ASSERT_EQ(hive_.openKey(kHkeyCurrentUser, "Software", kKeyAllAccess, &software),
              RegStatus::kSuccess);
    std::string name;
    ASSERT_EQ(hive_.enumKey(software, 1, 256, &name), RegStatus::kSuccess);
    EXPECT_EQ(name, "b");
    SqliteHive other(folder_ / "hkcu.sqlite");
    HiveProbe(other).create("\\Software\\a2");
    ASSERT_EQ(hive_.enumKey(software, 2, 256, &name), RegStatus::kSuccess);
    EXPECT_EQ(name, "b");
    ASSERT_EQ(hive_.deleteKey(software, "b"), RegStatus::kSuccess);
    ASSERT_EQ(hive_.enumKey(software, 2, 256, &name), RegStatus::kSuccess);
    EXPECT_EQ(name, "c");

    for (const char* value : {"z", "y", "x"}) {
        probe_.setDword("\\Software", value, 1);
    }
    HiveValue value;
    ASSERT_EQ(hive_.enumValue(software, 1, &value), RegStatus::kSuccess);
    EXPECT_EQ(value.name, "y");
    HiveProbe(other).setDword("\\Software", "w", 2);
    ASSERT_EQ(hive_.deleteValue(software, "z"), RegStatus::kSuccess);
    ASSERT_EQ(hive_.enumValue(software, 2, &value), RegStatus::kSuccess);
    EXPECT_EQ(value.name, "w");
    // A value written again keeps its place; a new one goes last, after the other program's.
    probe_.setDword("\\Software", "y", 5);
    probe_.setDword("\\Software", "v", 6);
    EXPECT_EQ(probe_.values("\\Software"),
              (std::vector<std::string>{"y=dword:5", "x=dword:1", "w=dword:2", "v=dword:6"}));
    std::string stored;
    EXPECT_EQ(hive_.storedKeyName(kHkeyCurrentUser, "SOFTWARE", &stored), RegStatus::kSuccess);
    EXPECT_EQ(stored, "Software");
    EXPECT_EQ(hive_.storedKeyName(software, "nope", &stored), RegStatus::kNotFound);
    hive_.closeKey(software);
}

}  // namespace
}  // namespace lreset
