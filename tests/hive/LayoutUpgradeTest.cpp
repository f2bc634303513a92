// SPDX-License-Identifier: MIT
// A hive of today's layout (layout/layout-1.hive, made by lyrano-reg from layout-1.reg: French
// and Japanese names, every value type, a key that grants read rights only) opened by a build
// whose layout is one version newer: it is upgraded in place and keeps every key, value and
// right; the upgraded file is refused untouched by today's build; an upgrade that fails leaves
// the file as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "HiveLayout.h"
#include "HiveProbe.h"
#include "RegStatusPrinter.h"
#include "SqliteHive.h"
#include "TempFolder.h"

namespace lreset {
namespace {

namespace fs = std::filesystem;
using testing::HiveProbe;

// A next layout as a later lreset would write it: a column and an index more.
constexpr std::array<LayoutStep, 1> kNextSteps{{
    {1,
     "ALTER TABLE keys ADD COLUMN note TEXT; "
     "CREATE INDEX key_values_by_type ON key_values(type);"},
}};
// Its second statement fails: nothing of the first may stay.
constexpr std::array<LayoutStep, 1> kBrokenSteps{{
    {1, "ALTER TABLE keys ADD COLUMN note TEXT; CREATE TABLE key_values(x);"},
}};
static_assert(stepsInOrder(kNextSteps) && stepsInOrder(kBrokenSteps));

// A new file would take today's schema with the new version; only existing files matter here.
const HiveLayout kNextLayout{HiveLayout::current().schema, kNextSteps};
const HiveLayout kBrokenLayout{HiveLayout::current().schema, kBrokenSteps};

std::string sqlValue(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr) {
        result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

class LayoutUpgradeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy_file(fs::path(LRESET_LAYOUT_FIXTURES) / "layout-1.hive", file_);
        fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
        SqliteHive today(file_, SqliteHive::IfMissing::kRefuse);
        before_ = HiveProbe(today).dump("\\Software");
        ASSERT_GE(before_.size(), 6u) << "Software and the five keys below it";
    }

    // Every key and value, and whether the locked key still refuses all rights.
    void expectKept(Hive& hive) {
        EXPECT_EQ(HiveProbe(hive).dump("\\Software"), before_);
        HiveKey locked = 0;
        EXPECT_EQ(
            hive.openKey(kHkeyCurrentUser, "Software\\Lyrano\\Verrouillé", kKeyAllAccess, &locked),
            RegStatus::kAccessDenied);
    }

    testing::TempFolder folder_;
    fs::path file_ = folder_ / "hkcu.sqlite";
    std::vector<std::string> before_;
};

TEST_F(LayoutUpgradeTest, AnOlderLayoutIsUpgradedAndKeepsEverything) {
    {
        SqliteHive next(file_, SqliteHive::IfMissing::kRefuse, kNextLayout);
        expectKept(next);
        HiveProbe(next).setString("\\Software\\Lyrano", "Après", "écrit après la mise à jour");
    }
    EXPECT_EQ(sqlValue(file_, "PRAGMA user_version"), "2");
    EXPECT_EQ(sqlValue(file_, "SELECT name FROM sqlite_master WHERE name = 'key_values_by_type'"),
              "key_values_by_type");
    SqliteHive again(file_, SqliteHive::IfMissing::kRefuse, kNextLayout);
    EXPECT_EQ(HiveProbe(again).value("\\Software\\Lyrano", "Après")->data.size(),
              sizeof("écrit après la mise à jour") - 1);
}

TEST_F(LayoutUpgradeTest, TodaysBuildRefusesTheUpgradedFileUntouched) {
    { SqliteHive next(file_, SqliteHive::IfMissing::kRefuse, kNextLayout); }
    const std::string upgraded = testing::fileBytes(file_);
    {
        SqliteHive today(file_, SqliteHive::IfMissing::kRefuse);
        HiveKey key = 0;
        EXPECT_EQ(today.openKey(kHkeyCurrentUser, "Software", kKeyRead, &key),
                  RegStatus::kHiveCorrupt);
        EXPECT_NE(today.unusableReason().find("layout version 2"), std::string::npos)
            << today.unusableReason();
    }
    EXPECT_EQ(testing::fileBytes(file_), upgraded);
}

TEST_F(LayoutUpgradeTest, AFailedUpgradeLeavesTheFileAsItWas) {
    {
        SqliteHive broken(file_, SqliteHive::IfMissing::kRefuse, kBrokenLayout);
        HiveKey key = 0;
        EXPECT_NE(broken.openKey(kHkeyCurrentUser, "Software", kKeyRead, &key),
                  RegStatus::kSuccess);
        EXPECT_NE(broken.unusableReason().find("could not be brought up"), std::string::npos)
            << broken.unusableReason();
    }
    EXPECT_EQ(sqlValue(file_, "PRAGMA user_version"), "1");
    EXPECT_EQ(sqlValue(file_, "SELECT count(*) FROM pragma_table_info('keys') WHERE name = 'note'"),
              "0");
    SqliteHive today(file_, SqliteHive::IfMissing::kRefuse);
    expectKept(today);
}

}  // namespace
}  // namespace lreset
