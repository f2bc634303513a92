// TRegistry against a real hive file in a temporary folder.
#include "TRegistry.h"

#include <gtest/gtest.h>

#include "Exception.h"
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

TEST_F(TRegistryTest, OpenKeyWithoutCreateNeitherCreatesNorChangesTheCurrentKey) {
    TRegistry registry(hive_);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Lyrano\\Lyro", true));
    const HiveKey first = registry.CurrentKey();
    EXPECT_FALSE(registry.OpenKey("\\Software\\Missing", false));
    EXPECT_FALSE(probe_.exists("\\Software\\Missing"));
    EXPECT_EQ(registry.CurrentKey(), first);
}

TEST_F(TRegistryTest, AFailedOpenAfterAGoodOneLeavesTheFirstKeyToWriteInto) {
    probe_.create("\\Software\\Lyrano\\Locked");
    probe_.setRights("\\Software\\Lyrano\\Locked", kKeyRead);
    TRegistry registry(hive_);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Lyrano\\Lyro", true));
    EXPECT_FALSE(registry.OpenKey("\\Software\\Lyrano\\Locked", true));
    registry.WriteInteger("Top", 7);
    EXPECT_EQ(probe_.values("\\Software\\Lyrano\\Lyro"), std::vector<std::string>{"Top=dword:7"});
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

TEST_F(TRegistryTest, CreateKeyRaisesWithThePathAsPassed) {
    probe_.create("\\Software\\Lyrano");
    probe_.setRights("\\Software\\Lyrano", kKeyRead);
    TRegistry registry(hive_);
    try {
        registry.CreateKey("\\Software\\Lyrano\\Lyro");
        FAIL() << "no raise";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Echec à la création de la clé \\Software\\Lyrano\\Lyro");
    }
    EXPECT_FALSE(probe_.exists("\\Software\\Lyrano\\Lyro"));
}

TEST_F(TRegistryTest, DeleteKeyOfAMissingKeyIsFalseAndCreatesNothing) {
    TRegistry registry(hive_);
    EXPECT_FALSE(registry.DeleteKey("\\Software\\Lyrano\\Lyro"));
    EXPECT_FALSE(probe_.exists("\\Software"));
}

TEST_F(TRegistryTest, DeleteKeyRemovesAWholeSubtreeAndKeepsItsParents) {
    probe_.setDword("\\Software\\Lyrano\\Lyro\\A\\B\\C", "Deep", 1);
    probe_.setDword("\\Software\\Lyrano\\Lyro\\A\\b2", "x", 1);
    probe_.create("\\Software\\Lyrano\\Lyro\\Z");
    probe_.create("\\Software\\Lyrano\\Other");
    TRegistry registry(hive_);
    ASSERT_TRUE(registry.OpenKey("\\Software", false));
    const HiveKey current = registry.CurrentKey();

    EXPECT_TRUE(registry.DeleteKey("\\Software\\Lyrano\\Lyro"));
    EXPECT_FALSE(probe_.exists("\\Software\\Lyrano\\Lyro"));
    EXPECT_EQ(probe_.subkeys("\\Software\\Lyrano"), std::vector<std::string>{"Other"});
    EXPECT_EQ(registry.CurrentKey(), current);
}

TEST_F(TRegistryTest, DeleteKeyIsFalseWhenAKeyBelowResists) {
    probe_.create("\\Software\\Lyrano\\Lyro\\Free");
    probe_.create("\\Software\\Lyrano\\Lyro\\Stuck");
    probe_.setRights("\\Software\\Lyrano\\Lyro\\Stuck", kKeyRead);
    TRegistry registry(hive_);
    EXPECT_FALSE(registry.DeleteKey("\\Software\\Lyrano\\Lyro"));
    EXPECT_EQ(probe_.subkeys("\\Software\\Lyrano\\Lyro"), std::vector<std::string>{"Stuck"});
}

TEST_F(TRegistryTest, WriteIntegerStoresAFourByteLittleEndianDword) {
    TRegistry registry(hive_);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Lyrano\\Lyro", true));
    registry.WriteInteger("Width", 559);
    registry.WriteInteger("Neg", -2);
    const auto width = probe_.value("\\Software\\Lyrano\\Lyro", "Width");
    ASSERT_TRUE(width);
    EXPECT_EQ(width->type, kRegDword);
    EXPECT_EQ(width->data, (std::vector<std::uint8_t>{0x2F, 0x02, 0x00, 0x00}));
    EXPECT_EQ(probe_.value("\\Software\\Lyrano\\Lyro", "Neg")->data,
              (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST_F(TRegistryTest, WriteIntegerReplacesAValueOfAnotherType) {
    probe_.setString("\\Software\\Lyrano\\Ldir\\SizePos", "Width", "wide");
    TRegistry registry(hive_);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Lyrano\\Ldir\\SizePos", true));
    registry.WriteInteger("width", 640);
    EXPECT_EQ(probe_.values("\\Software\\Lyrano\\Ldir\\SizePos"),
              std::vector<std::string>{"Width=dword:640"});
}

TEST_F(TRegistryTest, WriteIntegerWithNoCurrentKeyRaisesWithTheValueName) {
    TRegistry registry(hive_);
    try {
        registry.WriteInteger("Top", 0);
        FAIL() << "no raise";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Echec à la définition des données pour 'Top'");
    }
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
