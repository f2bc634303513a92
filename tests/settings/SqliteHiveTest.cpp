// The rules of the registry that the SQLite hive keeps, and the files it refuses to touch.
#include "SqliteHive.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <random>

#include "HiveProbe.h"
#include "RegStatusPrinter.h"
#include "TempFolder.h"

namespace lreset {
namespace {

using testing::HiveProbe;

// Reads the file as raw bytes, so a change to any byte shows.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each helper checks that its call succeeds but does not stop the test; the key is 0 only if the
// call did not set it.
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
    // Two folder levels that do not exist yet, to test that the hive creates them.
    SqliteHive hive_{folder_ / "nested" / "lyrano" / "hkcu.sqlite"};
    HiveProbe probe_{hive_};
};

// Only the constructor has run; an empty reason means the hive is usable.
TEST_F(SqliteHiveTest, CreatesTheFileAndItsFolderOnFirstUse) {
    EXPECT_EQ(hive_.unusableReason(), "");
    EXPECT_TRUE(std::filesystem::exists(folder_ / "nested" / "lyrano" / "hkcu.sqlite"));
}

// The second create uses another case, finds the same key, and reports it as not created.
TEST_F(SqliteHiveTest, KeyNamesKeepTheirCaseAndCompareWithout) {
    bool created = false;
    HiveKey key = 0;
    ASSERT_EQ(hive_.createKey(kHkeyCurrentUser, "Software\\Lyrano", kKeyAllAccess, &key, &created),
              RegStatus::kSuccess);
    EXPECT_TRUE(created);
    HiveKey again = 0;
    ASSERT_EQ(
        hive_.createKey(kHkeyCurrentUser, "SOFTWARE\\lyrano", kKeyAllAccess, &again, &created),
        RegStatus::kSuccess);
    EXPECT_FALSE(created);
    // Only one subkey exists, and it keeps the spelling it was first created with.
    EXPECT_EQ(probe_.subkeys("Software"), std::vector<std::string>{"Lyrano"});
    HiveKey accented = create("Software\\Été");
    // Accented capitals match their small letters too.
    EXPECT_EQ(hive_.openKey(kHkeyCurrentUser, "software\\éTÉ", kKeyRead, &accented),
              RegStatus::kSuccess);
}

// Created out of order, the subkeys list a, b, C, D: sorted regardless of case.
TEST_F(SqliteHiveTest, SubkeysEnumerateSortedWithoutCaseAndValuesInCreationOrder) {
    for (const char* name : {"b", "C", "a", "D"}) {
        create(std::string("K\\") + name);
    }
    EXPECT_EQ(probe_.subkeys("K"), (std::vector<std::string>{"a", "b", "C", "D"}));
    probe_.setDword("K", "zeta", 1);
    probe_.setDword("K", "Alpha", 2);
    // Value names also compare regardless of case.
    probe_.setDword("K", "ZETA", 3);  // replaces in place, keeps the first spelling
    EXPECT_EQ(probe_.values("K"), (std::vector<std::string>{"zeta=dword:3", "Alpha=dword:2"}));
}

// The name "LongerName" has ten characters.
TEST_F(SqliteHiveTest, EnumerationEndsAndShortBuffersAreRefused) {
    create("K\\LongerName");
    const HiveKey key = open("K");
    std::string name;
    // A buffer of 10 is refused and 11 fits, so the length includes room for one terminating
    // character.
    EXPECT_EQ(hive_.enumKey(key, 0, 10, &name), RegStatus::kMoreData);
    EXPECT_EQ(hive_.enumKey(key, 0, 11, &name), RegStatus::kSuccess);
    // Index 1 is past the only subkey.
    EXPECT_EQ(hive_.enumKey(key, 1, 11, &name), RegStatus::kNoMoreItems);
    HiveKeyInfo info;
    ASSERT_EQ(hive_.queryInfoKey(key, &info), RegStatus::kSuccess);
    EXPECT_EQ(info.subKeyCount, 1u);
    // The reported maximum counts the name's ten characters without that extra one.
    EXPECT_EQ(info.maxSubKeyNameLength, 10u);
}

// Trailing backslashes are accepted, while a leading or doubled one is refused; an empty path
// opens the root itself.
TEST_F(SqliteHiveTest, PathsFollowTheRegistrysRules) {
    struct Case {
        const char* path;
        RegStatus open;
    };
    create("A\\B");
    const Case cases[] = {
        {"A\\B", RegStatus::kSuccess},       {"A\\B\\\\", RegStatus::kSuccess},
        {"\\A\\B", RegStatus::kBadPathName}, {"A\\\\B", RegStatus::kBadPathName},
        {"A\\C", RegStatus::kNotFound},      {"", RegStatus::kSuccess},
    };
    for (const auto& c : cases) {
        HiveKey key = 0;
        EXPECT_EQ(hive_.openKey(kHkeyCurrentUser, c.path, kKeyRead, &key), c.open) << c.path;
    }
    HiveKey key = 0;
    // Opening the same missing path again still fails, so the first failed open created nothing.
    EXPECT_EQ(hive_.openKey(kHkeyCurrentUser, "A\\C", kKeyRead, &key), RegStatus::kNotFound)
        << "a failed open must not create";
}

TEST_F(SqliteHiveTest, LimitsAreRefusedNotTruncated) {
    HiveKey key = 0;
    // A name exactly at the limit is accepted; one character more is refused.
    const std::string longest(kMaxKeyNameLength, 'k');
    EXPECT_EQ(hive_.createKey(kHkeyCurrentUser, longest, kKeyAllAccess, &key, nullptr),
              RegStatus::kSuccess);
    EXPECT_EQ(hive_.createKey(kHkeyCurrentUser, longest + "k", kKeyAllAccess, &key, nullptr),
              RegStatus::kInvalidParameter);
    // The refused name was not shortened and created: only the longest name exists.
    EXPECT_EQ(probe_.subkeys(""), std::vector<std::string>{longest});

    std::string deep;
    // Builds "d\\d\\...", kMaxKeyDepth levels deep.
    for (std::size_t level = 0; level < kMaxKeyDepth; ++level) {
        deep += (level ? "\\" : "") + std::string("d");
    }
    EXPECT_EQ(hive_.createKey(kHkeyCurrentUser, deep, kKeyAllAccess, &key, nullptr),
              RegStatus::kSuccess);
    // One level below the deepest allowed key is refused.
    EXPECT_EQ(hive_.createKey(key, "one-too-many", kKeyAllAccess, &key, nullptr),
              RegStatus::kInvalidParameter);

    const HiveKey values = create("V");
    const std::uint8_t byte = 1;
    EXPECT_EQ(hive_.setValue(values, std::string(kMaxValueNameLength, 'v'), kRegBinary, {&byte, 1}),
              RegStatus::kSuccess);
    EXPECT_EQ(
        hive_.setValue(values, std::string(kMaxValueNameLength + 1, 'v'), kRegBinary, {&byte, 1}),
        RegStatus::kInvalidParameter);
    // A backslash is allowed inside a value name, though not as part of a key name.
    EXPECT_EQ(hive_.setValue(values, "back\\slash", kRegBinary, {&byte, 1}), RegStatus::kSuccess);
}

// Lyro is made to grant only read.
TEST_F(SqliteHiveTest, AKeyGrantingLessRefusesAllRightsButStillReads) {
    create("Software\\Lyrano\\Lyro");
    probe_.setRights("Software\\Lyrano\\Lyro", kKeyRead);
    HiveKey key = 0;
    EXPECT_EQ(hive_.openKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro", kKeyAllAccess, &key),
              RegStatus::kAccessDenied);
    EXPECT_EQ(
        hive_.createKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro", kKeyAllAccess, &key, nullptr),
        RegStatus::kAccessDenied);
    EXPECT_EQ(hive_.openKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro", kKeyRead, &key),
              RegStatus::kSuccess);
    // A handle opened for reading cannot create children.
    EXPECT_EQ(hive_.createKey(key, "Child", kKeyAllAccess, &key, nullptr),
              RegStatus::kAccessDenied);
    EXPECT_EQ(hive_.deleteKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro"),
              RegStatus::kAccessDenied);
    // Deletion is refused until the key grants all rights again.
    probe_.setRights("Software\\Lyrano\\Lyro", kKeyAllAccess);
    EXPECT_EQ(hive_.deleteKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro"), RegStatus::kSuccess);
}

TEST_F(SqliteHiveTest, DeletingNeedsAKeyWithoutSubkeysAndStalesItsHandles) {
    create("P\\Q");
    // P has a subkey, so deleting it is refused.
    EXPECT_EQ(hive_.deleteKey(kHkeyCurrentUser, "P"), RegStatus::kAccessDenied);
    const HiveKey stale = open("P\\Q");
    EXPECT_EQ(hive_.deleteKey(kHkeyCurrentUser, "P\\Q"), RegStatus::kSuccess);
    const std::uint8_t byte = 0;
    // A handle to a deleted key fails with kKeyDeleted instead of writing.
    EXPECT_EQ(hive_.setValue(stale, "v", kRegBinary, {&byte, 1}), RegStatus::kKeyDeleted);
    // A key of the same name made afterwards is another key.
    create("P\\Q");
    // Recreating P\Q does not bring the old handle back to life.
    EXPECT_EQ(hive_.setValue(stale, "v", kRegBinary, {&byte, 1}), RegStatus::kKeyDeleted);
    EXPECT_EQ(hive_.closeKey(stale), RegStatus::kSuccess);
    // A handle can be closed only once.
    EXPECT_EQ(hive_.closeKey(stale), RegStatus::kInvalidHandle);
    EXPECT_EQ(hive_.deleteKey(kHkeyCurrentUser, "P\\Missing"), RegStatus::kNotFound);
}

TEST_F(SqliteHiveTest, ValuesAreStoredAsGivenAndRemovable) {
    const HiveKey key = create("V");
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 255};
    // The unnamed value is allowed and holds arbitrary bytes, including 0 and 255.
    ASSERT_EQ(hive_.setValue(key, "", kRegBinary, bytes), RegStatus::kSuccess);
    ASSERT_EQ(hive_.setValue(key, "empty", kRegSz, {}), RegStatus::kSuccess);
    HiveValue v;
    ASSERT_EQ(hive_.queryValue(key, "", &v), RegStatus::kSuccess);
    EXPECT_EQ(v.type, kRegBinary);
    EXPECT_EQ(v.data, bytes);
    // Value names match regardless of case in queries and deletes.
    ASSERT_EQ(hive_.queryValue(key, "EMPTY", &v), RegStatus::kSuccess);
    EXPECT_TRUE(v.data.empty());
    EXPECT_EQ(hive_.deleteValue(key, "Empty"), RegStatus::kSuccess);
    EXPECT_EQ(hive_.deleteValue(key, "Empty"), RegStatus::kNotFound);
    EXPECT_EQ(hive_.queryValue(key, "empty", &v), RegStatus::kNotFound);
}

TEST_F(SqliteHiveTest, EveryChangeIsOnDiskForTheNextReader) {
    probe_.setDword("Software\\Lyrano\\Lyro", "Top", 9);
    // A second hive opened on the same file, while the first is still open, sees the write.
    SqliteHive second(hive_.file());
    HiveProbe other(second);
    EXPECT_EQ(other.values("Software\\Lyrano\\Lyro"), std::vector<std::string>{"Top=dword:9"});
}

// Files that are not a hive of ours: every open with all rights fails, the file stays as it
// was byte for byte, and the hive says why.
class ForeignFileTest : public ::testing::TestWithParam<const char*> {};

// Creates a file of the given kind at the path and returns its bytes for the later comparison.
std::string makeForeignFile(const std::string& kind, const std::filesystem::path& file) {
    // "another program's database" is a valid SQLite file with unrelated tables; "a newer hive"
    // carries the hive's application id with a user_version of 99.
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
            // A fixed seed gives the same 8192 bytes on every run.
            std::mt19937 random(42);
            for (int i = 0; i < 8192; ++i) {
                out.put(static_cast<char>(random() & 0xFF));
            }
        } else if (kind == "a truncated hive") {
            // The empty file from the stream is removed, so SqliteHive builds a real hive there.
            out.close();
            std::filesystem::remove(file);
            {
                SqliteHive real(file);
                // A 20000-character value makes the file big enough that cutting it in half loses
                // real content.
                HiveProbe(real).setString("Software\\Lyrano\\Lyro", "Big", std::string(20000, 'x'));
            }
            const std::string whole = readAll(file);
            std::ofstream cut(file, std::ios::binary | std::ios::trunc);
            // Keeps the first half of the bytes.
            cut.write(whole.data(), static_cast<std::streamsize>(whole.size() / 2));
        }
    }
    return readAll(file);
}

TEST_P(ForeignFileTest, IsNeverWrittenAndRefusesEveryOpen) {
    testing::TempFolder folder;
    const auto file = folder / "hkcu.sqlite";
    const std::string before = makeForeignFile(GetParam(), file);
    {
        SqliteHive hive(file);
        // A non-empty reason says the file was refused.
        EXPECT_NE(hive.unusableReason(), "");
        HiveKey key = 0;
        EXPECT_NE(hive.createKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro", kKeyAllAccess, &key,
                                 nullptr),
                  RegStatus::kSuccess);
        EXPECT_NE(hive.openKey(kHkeyCurrentUser, "", kKeyAllAccess, &key), RegStatus::kSuccess);
    }
    // The file is unchanged byte for byte, and no write-ahead log file was left beside it.
    EXPECT_EQ(readAll(file), before);
    EXPECT_FALSE(std::filesystem::exists(folder / "hkcu.sqlite-wal"));
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignFileTest,
                         ::testing::Values("an empty file", "random bytes",
                                           "another program's database", "a newer hive",
                                           "a truncated hive"));

TEST(SqliteHiveFolderTest, AFolderWhereTheFileShouldBeIsRefused) {
    testing::TempFolder folder;
    // A folder stands where the hive file should be.
    std::filesystem::create_directory(folder / "hkcu.sqlite");
    SqliteHive hive(folder / "hkcu.sqlite");
    // The reason mentions the folder.
    EXPECT_NE(hive.unusableReason().find("folder"), std::string::npos);
    HiveKey key = 0;
    EXPECT_NE(hive.openKey(kHkeyCurrentUser, "", kKeyAllAccess, &key), RegStatus::kSuccess);
}

}  // namespace
}  // namespace lreset
