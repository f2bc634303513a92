// SPDX-License-Identifier: MIT
// TRegistry against a real hive file in a temporary folder: the state it starts in, the path it
// keeps, what it leaves of an existing key, and what it leaves open. Its opening, deleting,
// writing and raising are contract cases besides (contract/ContractCases.cpp), run on every
// backend.
#include "TRegistry.h"

#include <gtest/gtest.h>

#include "HiveProbe.h"
#include "RegStatusPrinter.h"
#include "SqliteHive.h"
#include "TempFolder.h"

namespace lreset {
namespace {

using testing::HiveProbe;

class TRegistryTest : public ::testing::Test {
  protected:
    testing::TempFolder folder_;
    SqliteHive hive_{folder_ / "hkcu.sqlite"};
    HiveProbe probe_{hive_};
};

TEST_F(TRegistryTest, StartsAtTheUsersRootWithAllRightsAndNoKey) {
    TRegistry registry(hive_);
    EXPECT_EQ(registry.RootKey(), kHkeyCurrentUser);
    EXPECT_EQ(registry.Access(), kKeyAllAccess);
    EXPECT_TRUE(registry.LazyWrite());
    EXPECT_EQ(registry.CurrentKey(), 0u);
}

TEST_F(TRegistryTest, OpenKeyWithCreateMakesTheKeyAndEveryMissingParent) {
    TRegistry registry(hive_);
    EXPECT_TRUE(registry.OpenKey("\\Software\\Lyrano\\Lyro", true));
    EXPECT_NE(registry.CurrentKey(), 0u);
    EXPECT_EQ(registry.CurrentPath(), "Software\\Lyrano\\Lyro");
    EXPECT_TRUE(probe_.exists("\\Software\\Lyrano"));
    EXPECT_TRUE(probe_.values("\\Software\\Lyrano\\Lyro").empty());
}

TEST_F(TRegistryTest, RelativePathsResolveBelowTheCurrentKey) {
    TRegistry registry(hive_);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Lyrano", true));
    ASSERT_TRUE(registry.OpenKey("Ldir", true));
    EXPECT_EQ(registry.CurrentPath(), "Software\\Lyrano\\Ldir");
    EXPECT_TRUE(probe_.exists("\\Software\\Lyrano\\Ldir"));
    EXPECT_FALSE(probe_.exists("\\Ldir"));
}

TEST_F(TRegistryTest, CreateKeyKeepsWhatAnExistingKeyHoldsAndOpensNothing) {
    probe_.setDword("\\Software\\Lyrano\\Lyro", "Top", 3);
    probe_.create("\\Software\\Lyrano\\Lyro\\Child");
    TRegistry registry(hive_);
    EXPECT_TRUE(registry.CreateKey("\\Software\\Lyrano\\Lyro"));
    EXPECT_EQ(registry.CurrentKey(), 0u);
    EXPECT_EQ(probe_.values("\\Software\\Lyrano\\Lyro"), std::vector<std::string>{"Top=dword:3"});
    EXPECT_EQ(probe_.subkeys("\\Software\\Lyrano\\Lyro"), std::vector<std::string>{"Child"});
}

// Stuck has no subkey of its own: only its refusal to be deleted holds the tree.
TEST_F(TRegistryTest, DeleteKeyIsFalseWhenAKeyBelowResists) {
    probe_.create("\\Software\\Lyrano\\Lyro\\Free");
    probe_.create("\\Software\\Lyrano\\Lyro\\Stuck");
    probe_.setRights("\\Software\\Lyrano\\Lyro\\Stuck", kKeyRead);
    TRegistry registry(hive_);
    EXPECT_FALSE(registry.DeleteKey("\\Software\\Lyrano\\Lyro"));
    EXPECT_EQ(probe_.subkeys("\\Software\\Lyrano\\Lyro"), std::vector<std::string>{"Stuck"});
}

TEST_F(TRegistryTest, FreeingTheObjectClosesItsKey) {
    HiveKey left = 0;
    {
        TRegistry registry(hive_);
        ASSERT_TRUE(registry.OpenKey("\\Software\\Lyrano\\Lyro", true));
        left = registry.CurrentKey();
    }
    EXPECT_EQ(hive_.closeKey(left), RegStatus::kInvalidHandle);
}

}  // namespace
}  // namespace lreset
