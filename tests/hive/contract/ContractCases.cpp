// SPDX-License-Identifier: MIT
// The registry contract, one case per rule, on whichever backend the test program links in.
// Everything happens below the case's scratch key; paths in the cases are relative to it.
#include "ContractCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Exception.h"
#include "HiveProbe.h"
#include "RegStatusPrinter.h"
#include "TRegistry.h"

namespace lreset::contract {
namespace {

using Lines = std::vector<std::string>;
using testing::HiveProbe;

// Runs the registry contract as a gtest fixture: each case gets a fresh backend from
// makeContractHive(), and SetUp opens base_ on the case's scratch key under HKEY_CURRENT_USER,
// below the shared kScratchRoot. The helpers resolve paths against base_ and record each handle
// they obtain, so TearDown can close them all. restrict() records each key it narrows, and
// TearDown gives those keys full rights again before removing the scratch subtree through
// TRegistry. HiveProbe sets up and reads state apart from the handles under test, and Quirk flags
// let a backend known to differ skip or relax a check.
constexpr const char* kScratchRoot = "Software\\LresetContract";

// Copies the characters one per byte with no terminator, so "dflt" becomes four bytes.
std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Fixture shared by every case below; SetUp must run before any helper, since each resolves paths
// against base_.
class ContractTest : public ::testing::Test {
  protected:
    // The order matters: hive_ points into backend_, and probe_ reads through hive_. The scratch
    // name comes from the gtest case name, for example
    // Software\LresetContract\ClosingTwiceIsAnInvalidHandle. The ASSERT ends the case before its
    // body if the key cannot be made.
    void SetUp() override {
        backend_ = makeContractHive();
        hive_ = &backend_->hive();
        probe_ = std::make_unique<HiveProbe>(*hive_);
        scratch_ = std::string(kScratchRoot) + "\\" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        removeScratch();  // what an interrupted earlier run may have left
        ASSERT_EQ(hive_->createKey(kHkeyCurrentUser, scratch_, kKeyAllAccess, &base_, nullptr),
                  RegStatus::kSuccess);
    }

    // Handles are closed first, then rights are restored, then the subtree is removed. A key left
    // granting only kKeyRead would make the delete fail, as
    // RegistryDeleteKeyIsFalseWhenAKeyBelowResists shows.
    void TearDown() override {
        for (const HiveKey key : handles_) {
            hive_->closeKey(key);
        }
        if (base_ != 0) {
            hive_->closeKey(base_);
        }
        // Paths here are full paths from HKEY_CURRENT_USER. A key that can no longer be opened is
        // passed over.
        for (const auto& path : restricted_) {
            HiveKey key = 0;
            if (hive_->openKey(kHkeyCurrentUser, path, kReadControl | kWriteDac, &key) ==
                RegStatus::kSuccess) {
                hive_->setKeyRights(key, kKeyAllAccess);
                hive_->closeKey(key);
            }
        }
        removeScratch();
        EXPECT_FALSE(probe_->exists(scratch_)) << "the case left its scratch key behind";
        // The shared parent goes with the last case; while others remain it stays (5).
        hive_->deleteKey(kHkeyCurrentUser, kScratchRoot);
    }

    // Goes through TRegistry's DeleteKey, because Hive::deleteKey refuses a key that has subkeys.
    // Its result is ignored, since there is usually nothing to remove in SetUp.
    void removeScratch() {
        TRegistry registry(*hive_);
        registry.DeleteKey("\\" + scratch_);
    }

    // The full path below the root of a path below the scratch key.
    std::string at(std::string_view path) const {
        // at("") gives scratch_ itself; at("A\\B") gives scratch_ + "\\A\\B".
        return path.empty() ? scratch_ : scratch_ + "\\" + std::string(path);
    }

    // Opens relative to base_ with full rights by default. A failure is reported by EXPECT, so the
    // case carries on, and the key is pushed whatever the outcome.
    HiveKey open(std::string_view path, RegAccess access = kKeyAllAccess) {
        HiveKey key = 0;
        EXPECT_EQ(hive_->openKey(base_, path, access, &key), RegStatus::kSuccess) << path;
        handles_.push_back(key);
        return key;
    }
    // Like open(), but makes the key and any missing keys above it. `created` passes straight
    // through to the hive.
    HiveKey create(std::string_view path, bool* created = nullptr) {
        HiveKey key = 0;
        EXPECT_EQ(hive_->createKey(base_, path, kKeyAllAccess, &key, created), RegStatus::kSuccess)
            << path;
        handles_.push_back(key);
        return key;
    }
    // For cases that expect failure, so the default is only kKeyRead. A handle is recorded only on
    // success, so TearDown closes nothing that was never opened.
    RegStatus tryOpen(std::string_view path, RegAccess access = kKeyRead) {
        HiveKey key = 0;
        const RegStatus status = hive_->openKey(base_, path, access, &key);
        if (status == RegStatus::kSuccess) {
            handles_.push_back(key);
        }
        return status;
    }
    // Same as tryOpen() but creates. No created flag is asked for.
    RegStatus tryCreate(std::string_view path) {
        HiveKey key = 0;
        const RegStatus status = hive_->createKey(base_, path, kKeyAllAccess, &key, nullptr);
        if (status == RegStatus::kSuccess) {
            handles_.push_back(key);
        }
        return status;
    }
    // Lets the key grant only `rights`; the fixture gives the rest back at the end.
    void restrict(std::string_view path, RegAccess rights) {
        restricted_.push_back(at(path));
        const HiveKey key = open(path, kWriteDac | kReadControl);
        ASSERT_EQ(hive_->setKeyRights(key, rights), RegStatus::kSuccess);
    }
    // Stores the text's bytes as kRegBinary and returns the status, so cases can expect refusals.
    RegStatus setBinary(HiveKey key, std::string_view name, std::string_view bytes) {
        const auto data = bytesOf(bytes);
        return hive_->setValue(key, name, kRegBinary, data);
    }
    // Forwards to the backend; the SQLite backend answers false for every quirk.
    bool has(Quirk quirk) const { return backend_->has(quirk); }

    // Owns the hive; hive_ and probe_ are valid only while it lives.
    std::unique_ptr<ContractHive> backend_;
    Hive* hive_ = nullptr;
    std::unique_ptr<HiveProbe> probe_;
    // Path from HKEY_CURRENT_USER with no leading backslash; the TRegistry calls prepend one.
    std::string scratch_;
    // Handle on the scratch key, the parent for every helper path. Stays 0 if SetUp could not
    // create it.
    HiveKey base_ = 0;
    // Closed one by one in TearDown; a case that closes one itself must erase it first, as the
    // batch case does.
    std::vector<HiveKey> handles_;
    // Full paths that restrict() narrowed, given kKeyAllAccess again in TearDown.
    std::vector<std::string> restricted_;
};

// Keys

TEST_F(ContractTest, KeyNamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    // The first create makes both keys. The second, with a different case, finds them, so created
    // turns false.
    bool created = false;
    create("Mixed\\CaseKey", &created);
    EXPECT_TRUE(created);
    create("MIXED\\casekey", &created);
    EXPECT_FALSE(created);
    // Only the first spelling, "Mixed", is listed, not "MIXED".
    EXPECT_EQ(probe_->subkeys(scratch_), Lines{"Mixed"});
    EXPECT_EQ(probe_->subkeys(at("mixed")), Lines{"CaseKey"});
    EXPECT_EQ(tryOpen("mIxEd\\CASEKEY"), RegStatus::kSuccess);
    // Folding also covers accented Latin letters: "Été" is found as "éTÉ".
    create("Été", &created);
    EXPECT_EQ(tryOpen("éTÉ"), RegStatus::kSuccess);
    create("ǆemal", &created);  // U+01C6, whose capital is U+01C4
    EXPECT_EQ(tryOpen("ǄEMAL"), RegStatus::kSuccess);
    // The registry upper-cases UTF-16 code units: a character beyond the Basic Multilingual
    // Plane (Deseret here) is never folded.
    create("\xF0\x90\x90\xA8", &created);                          // U+10428
    EXPECT_EQ(tryOpen("\xF0\x90\x90\x80"), RegStatus::kNotFound);  // U+10400
}

// Trailing single or doubled backslashes are accepted, a leading backslash is a bad path name, and
// the empty path opens base_ itself.
TEST_F(ContractTest, PathsFollowTheRegistrysRules) {
    struct Case {
        const char* path;
        RegStatus open;
    };
    create("A\\B");
    const Case cases[] = {
        {"A\\B", RegStatus::kSuccess},        {"A\\B\\", RegStatus::kSuccess},
        {"A\\B\\\\", RegStatus::kSuccess},    {"\\A\\B", RegStatus::kBadPathName},
        {"A\\C", RegStatus::kNotFound},       {"", RegStatus::kSuccess},
        {"Missing\\B", RegStatus::kNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tryOpen(c.path), c.open) << "opening \"" << c.path << "\"";
    }
    EXPECT_EQ(tryCreate("\\A\\New"), RegStatus::kBadPathName);
    EXPECT_EQ(probe_->subkeys(at("A")), Lines{"B"});
}

TEST_F(ContractTest, OpeningAMissingKeyFailsAndCreatesNothing) {
    EXPECT_EQ(tryOpen("Missing"), RegStatus::kNotFound);
    // Asking for full rights on a missing key still gives kNotFound, not kAccessDenied.
    EXPECT_EQ(tryOpen("Missing", kKeyAllAccess), RegStatus::kNotFound);
    EXPECT_EQ(tryOpen("Missing"), RegStatus::kNotFound) << "the first try must leave no key";
    EXPECT_TRUE(probe_->subkeys(scratch_).empty());
}

// The probe builds the key outside the fixture's handles, so create() below meets an existing key.
TEST_F(ContractTest, CreatingAnExistingKeyOpensItAndKeepsItsContents) {
    probe_->setDword(at("K"), "Top", 3);
    probe_->create(at("K\\Child"));
    bool created = true;
    const HiveKey key = create("K", &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(probe_->values(at("K")), Lines{"Top=dword:3"});
    EXPECT_EQ(probe_->subkeys(at("K")), Lines{"Child"});
    // The handle that create() returns for an existing key can still be written.
    EXPECT_EQ(setBinary(key, "More", "x"), RegStatus::kSuccess);
}

TEST_F(ContractTest, CreatingMakesEveryMissingKeyInBetween) {
    bool created = false;
    // One call makes all three levels; created reports true for the path as a whole.
    create("One\\Two\\Three", &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(probe_->dump(at("One")), (Lines{"[" + at("One") + "]", "[" + at("One\\Two") + "]",
                                              "[" + at("One\\Two\\Three") + "]"}));
}

// After narrowing to kKeyRead, asking for all rights fails whether through openKey or through
// createKey on the existing key, while a read open succeeds.
TEST_F(ContractTest, AKeyGrantingLessRefusesAllRights) {
    create("Locked\\Inside");
    restrict("Locked", kKeyRead);
    EXPECT_EQ(tryOpen("Locked", kKeyAllAccess), RegStatus::kAccessDenied);
    EXPECT_EQ(tryCreate("Locked"), RegStatus::kAccessDenied);
    EXPECT_EQ(tryOpen("Locked", kKeyRead), RegStatus::kSuccess);
    // Under Wine a key can be created below a parent that refuses it, so this check runs only
    // elsewhere.
    if (!has(Quirk::kCreateIgnoresParentRights)) {
        EXPECT_EQ(tryCreate("Locked\\New"), RegStatus::kAccessDenied);
    }
    EXPECT_EQ(probe_->subkeys(at("Locked")), Lines{"Inside"});
}

// Rights set on Locked are not inherited: its subkeys still open with every right.
TEST_F(ContractTest, RestrictingAKeyLeavesItsSubkeysAsTheyWereAndCanBeUndone) {
    create("Locked\\Inside\\Deeper");
    restrict("Locked", kKeyRead);
    EXPECT_EQ(tryOpen("Locked\\Inside", kKeyAllAccess), RegStatus::kSuccess);
    EXPECT_EQ(tryOpen("Locked\\Inside\\Deeper", kKeyAllAccess), RegStatus::kSuccess);

    // Uses the same two rights restrict() and TearDown ask for when changing a key's rights.
    const HiveKey key = open("Locked", kReadControl | kWriteDac);
    ASSERT_EQ(hive_->setKeyRights(key, kKeyAllAccess), RegStatus::kSuccess);
    EXPECT_EQ(tryOpen("Locked", kKeyAllAccess), RegStatus::kSuccess);
    EXPECT_EQ(tryOpen("Locked\\Inside", kKeyAllAccess), RegStatus::kSuccess);
    // Restricting twice leaves one refusal, which one grant takes away.
    ASSERT_EQ(hive_->setKeyRights(key, kKeyRead), RegStatus::kSuccess);
    ASSERT_EQ(hive_->setKeyRights(key, kKeyRead), RegStatus::kSuccess);
    EXPECT_EQ(tryOpen("Locked", kKeyAllAccess), RegStatus::kAccessDenied);
    ASSERT_EQ(hive_->setKeyRights(key, kKeyAllAccess), RegStatus::kSuccess);
    EXPECT_EQ(tryOpen("Locked", kKeyAllAccess), RegStatus::kSuccess);
}

// deleteKey removes one key only: a parent with a child gives kAccessDenied and stays intact. Once
// it is deleted, a second delete gives kNotFound.
TEST_F(ContractTest, AKeyWithSubkeysCannotBeDeleted) {
    create("Parent\\Child");
    EXPECT_EQ(hive_->deleteKey(base_, "Parent"), RegStatus::kAccessDenied);
    EXPECT_EQ(probe_->subkeys(at("Parent")), Lines{"Child"});
    EXPECT_EQ(hive_->deleteKey(base_, "Parent\\Child"), RegStatus::kSuccess);
    EXPECT_EQ(hive_->deleteKey(base_, "Parent"), RegStatus::kSuccess);
    EXPECT_EQ(hive_->deleteKey(base_, "Parent"), RegStatus::kNotFound);
}

// Uses createKey directly so `stale` stays out of handles_; the case closes it itself at the end.
TEST_F(ContractTest, ADeletedKeysHandlesFailExceptClosing) {
    HiveKey stale = 0;
    ASSERT_EQ(hive_->createKey(base_, "Doomed", kKeyAllAccess, &stale, nullptr),
              RegStatus::kSuccess);
    ASSERT_EQ(setBinary(stale, "v", "1"), RegStatus::kSuccess);
    ASSERT_EQ(hive_->deleteKey(base_, "Doomed"), RegStatus::kSuccess);
    HiveValue value;
    HiveKeyInfo info;
    HiveKey child = 0;
    EXPECT_EQ(setBinary(stale, "v", "2"), RegStatus::kKeyDeleted);
    EXPECT_EQ(hive_->queryValue(stale, "v", &value), RegStatus::kKeyDeleted);
    EXPECT_EQ(hive_->queryInfoKey(stale, &info), RegStatus::kKeyDeleted);
    EXPECT_EQ(hive_->createKey(stale, "Child", kKeyAllAccess, &child, nullptr),
              RegStatus::kKeyDeleted);
    // A key of the same name made afterwards is another key.
    create("Doomed");
    EXPECT_EQ(setBinary(stale, "v", "3"), RegStatus::kKeyDeleted);
    EXPECT_EQ(hive_->closeKey(stale), RegStatus::kSuccess);
    EXPECT_TRUE(probe_->values(at("Doomed")).empty());
}

// Uses a raw handle, kept out of handles_, so TearDown does not close it a third time.
TEST_F(ContractTest, ClosingTwiceIsAnInvalidHandle) {
    HiveKey key = 0;
    ASSERT_EQ(hive_->createKey(base_, "K", kKeyAllAccess, &key, nullptr), RegStatus::kSuccess);
    EXPECT_EQ(hive_->closeKey(key), RegStatus::kSuccess);
    EXPECT_EQ(hive_->closeKey(key), RegStatus::kInvalidHandle);
}

// Order ignores case, and a name sorts before its own extensions: "a" before "a1", "b" before
// "B2".
TEST_F(ContractTest, SubkeysEnumerateSortedWithoutCase) {
    for (const char* name : {"b", "C", "a", "D", "B2", "a1"}) {
        create(std::string("S\\") + name);
    }
    EXPECT_EQ(probe_->subkeys(at("S")), (Lines{"a", "a1", "b", "B2", "C", "D"}));
}

// The length argument counts a terminator: the ten-character name needs 11, and 10 gives
// kMoreData.
TEST_F(ContractTest, EnumerationEndsAndShortBuffersAreRefused) {
    create("E\\LongerName");  // ten characters
    const HiveKey key = open("E", kKeyRead);
    std::string name;
    EXPECT_EQ(hive_->enumKey(key, 0, 10, &name), RegStatus::kMoreData);
    EXPECT_EQ(hive_->enumKey(key, 0, 11, &name), RegStatus::kSuccess);
    EXPECT_EQ(name, "LongerName");
    // Index 1 is past the single subkey. maxSubKeyNameLength (277) counts without the terminator,
    // so it is 10.
    EXPECT_EQ(hive_->enumKey(key, 1, 11, &name), RegStatus::kNoMoreItems);
    HiveValue value;
    EXPECT_EQ(hive_->enumValue(key, 0, &value), RegStatus::kNoMoreItems);
    HiveKeyInfo info;
    ASSERT_EQ(hive_->queryInfoKey(key, &info), RegStatus::kSuccess);
    EXPECT_EQ(info.subKeyCount, 1u);
    EXPECT_EQ(info.maxSubKeyNameLength, 10u);
    EXPECT_EQ(info.valueCount, 0u);
}

// Out-parameters

TEST_F(ContractTest, AHandleMustHaveSomewhereToGoAndNothingIsMadeWithoutOne) {
    EXPECT_EQ(hive_->openKey(base_, "", kKeyRead, nullptr), RegStatus::kInvalidParameter);
    EXPECT_EQ(hive_->createKey(base_, "Ghost", kKeyAllAccess, nullptr, nullptr),
              RegStatus::kInvalidParameter);
    EXPECT_FALSE(probe_->exists(at("Ghost")));
}

// Null out-parameters are accepted for queries and enumerations. "V" and "CHILD" find "v" and
// "Child" without regard to case.
TEST_F(ContractTest, OtherOutParametersMayBeLeftOut) {
    const HiveKey key = create("O\\Child");
    const HiveKey parent = open("O");
    ASSERT_EQ(setBinary(parent, "v", "1"), RegStatus::kSuccess);
    EXPECT_EQ(hive_->queryInfoKey(parent, nullptr), RegStatus::kSuccess);
    EXPECT_EQ(hive_->enumKey(parent, 0, kMaxKeyNameLength + 1, nullptr), RegStatus::kSuccess);
    EXPECT_EQ(hive_->queryValue(parent, "V", nullptr), RegStatus::kSuccess);
    EXPECT_EQ(hive_->enumValue(parent, 0, nullptr), RegStatus::kSuccess);
    EXPECT_EQ(hive_->storedKeyName(parent, "CHILD", nullptr), RegStatus::kSuccess);
    // The child has no value "v", so kNotFound comes back even with no out-parameter.
    EXPECT_EQ(hive_->queryValue(key, "v", nullptr), RegStatus::kNotFound);
}

TEST_F(ContractTest, AFailedCallLeavesItsOutParametersAsTheyWere) {
    create("F\\Longer");
    const HiveKey key = open("F", kKeyRead);
    // 77 is a marker value; a failed open must not overwrite it.
    HiveKey handle = 77;
    EXPECT_EQ(hive_->openKey(base_, "Missing", kKeyRead, &handle), RegStatus::kNotFound);
    EXPECT_EQ(handle, 77u);
    std::string name = "kept";
    // Three different failures in a row, and `name` must still read "kept" after all of them.
    EXPECT_EQ(hive_->enumKey(key, 0, 3, &name), RegStatus::kMoreData);
    EXPECT_EQ(hive_->enumKey(key, 1, kMaxKeyNameLength + 1, &name), RegStatus::kNoMoreItems);
    EXPECT_EQ(hive_->storedKeyName(key, "Absent", &name), RegStatus::kNotFound);
    EXPECT_EQ(name, "kept");
    // A value filled with marker contents, checked after both failing calls.
    HiveValue value{"kept", kRegDword, {1, 2, 3, 4}};
    EXPECT_EQ(hive_->queryValue(key, "absent", &value), RegStatus::kNotFound);
    EXPECT_EQ(hive_->enumValue(key, 0, &value), RegStatus::kNoMoreItems);
    EXPECT_EQ(value.name, "kept");
    EXPECT_EQ(value.data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

// Values

TEST_F(ContractTest, AValueReadsBackUnderItsStoredSpelling) {
    const HiveKey key = create("V");
    for (const char* stored : {"Name", "Étoilée", "日本語"}) {
        ASSERT_EQ(setBinary(key, stored, "x"), RegStatus::kSuccess) << stored;
    }
    struct Case {
        const char* asked;
        const char* stored;
    };
    const Case cases[] = {{"Name", "Name"},       {"NAME", "Name"},       {"name", "Name"},
                          {"ÉTOILÉE", "Étoilée"}, {"étoilée", "Étoilée"}, {"日本語", "日本語"}};
    for (const auto& c : cases) {
        HiveValue value;
        ASSERT_EQ(hive_->queryValue(key, c.asked, &value), RegStatus::kSuccess) << c.asked;
        EXPECT_EQ(value.name, c.stored) << "asked for " << c.asked;
    }
    // Writing under another case replaces the value but keeps the name it was first given.
    ASSERT_EQ(setBinary(key, "NAME", "y"), RegStatus::kSuccess);
    HiveValue first;
    ASSERT_EQ(hive_->enumValue(key, 0, &first), RegStatus::kSuccess);
    EXPECT_EQ(first.name, "Name");
    EXPECT_EQ(first.data, bytesOf("y"));
}

// 559 is 0x0000022F, so the stored bytes run low byte first: 2F 02 00 00. The lookup by "WIDTH"
// also checks case folding through the probe.
TEST_F(ContractTest, ADwordIsFourLittleEndianBytes) {
    probe_->setDword(at("V"), "Width", 559);
    const auto width = probe_->value(at("V"), "WIDTH");
    ASSERT_TRUE(width);
    EXPECT_EQ(width->type, kRegDword);
    EXPECT_EQ(width->data, (std::vector<std::uint8_t>{0x2F, 0x02, 0x00, 0x00}));
}

// A string, then a dword under a lowercase name, leaves one value: still spelled "Width", now a
// dword.
TEST_F(ContractTest, WritingAnExistingNameReplacesTypeAndData) {
    probe_->setString(at("V"), "Width", "wide");
    probe_->setDword(at("V"), "width", 640);
    EXPECT_EQ(probe_->values(at("V")), Lines{"Width=dword:640"});
}

// "ZETA" overwrites "zeta" in place, so three values remain in their first order.
TEST_F(ContractTest, ValuesEnumerateInCreationOrder) {
    if (has(Quirk::kValuesSortedByName)) {
        GTEST_SKIP() << "this emulation of the registry lists values by name";
    }
    for (const char* name : {"zeta", "Alpha", "mu", "ZETA"}) {
        probe_->setDword(at("V"), name, 1);
    }
    EXPECT_EQ(probe_->values(at("V")), (Lines{"zeta=dword:1", "Alpha=dword:1", "mu=dword:1"}));
}

// A key's listings, read at once, are its enumerations item for item.
TEST_F(ContractTest, ListingsGiveWhatEnumerationGives) {
    for (const char* name : {"été", "Été 2", "日本", "a", "Zèbre"}) {
        create(std::string("L\\") + name);
    }
    const HiveKey key = open("L");
    for (const char* name : {"Clé", "", "日本語", "clé"}) {
        ASSERT_EQ(setBinary(key, name, "données"), RegStatus::kSuccess);
    }
    std::vector<std::string> enumerated;
    // Enumerates until the first non-success status, which normally means kNoMoreItems.
    for (std::uint32_t i = 0;; ++i) {
        std::string name;
        if (hive_->enumKey(key, i, kMaxKeyNameLength + 1, &name) != RegStatus::kSuccess) {
            break;
        }
        enumerated.push_back(name);
    }
    std::vector<std::string> listed;
    ASSERT_EQ(hive_->listSubkeys(key, &listed), RegStatus::kSuccess);
    EXPECT_EQ(listed, enumerated);
    EXPECT_EQ(listed.size(), 5u);

    std::vector<HiveValue> values;
    ASSERT_EQ(hive_->listValues(key, &values), RegStatus::kSuccess);
    ASSERT_EQ(values.size(), 3u);
    for (std::uint32_t i = 0; i < values.size(); ++i) {
        HiveValue one;
        ASSERT_EQ(hive_->enumValue(key, i, &one), RegStatus::kSuccess);
        EXPECT_EQ(values[i].name, one.name);
        EXPECT_EQ(values[i].type, one.type);
        EXPECT_EQ(values[i].data, one.data);
    }

    // Rights and deletion as for the enumerations.
    const HiveKey valuesOnly = open("L", kKeyQueryValue);
    EXPECT_EQ(hive_->listSubkeys(valuesOnly, &listed), RegStatus::kAccessDenied);
    // `gone` is the existing "a", reopened. Deleting it through `key` leaves `gone` stale, and the
    // failed listing must keep the three values from before.
    const HiveKey gone = create("L\\a");
    ASSERT_EQ(hive_->deleteKey(key, "a"), RegStatus::kSuccess);
    EXPECT_EQ(hive_->listValues(gone, &values), RegStatus::kKeyDeleted);
    EXPECT_EQ(values.size(), 3u) << "a failed listing changed its out-parameter";
}

// The empty name holds data like any other value. Deleting it twice gives kNotFound the second
// time.
TEST_F(ContractTest, TheEmptyNameIsTheKeysDefaultValue) {
    const HiveKey key = create("V");
    EXPECT_EQ(setBinary(key, "", "dflt"), RegStatus::kSuccess);
    HiveValue value;
    ASSERT_EQ(hive_->queryValue(key, "", &value), RegStatus::kSuccess);
    EXPECT_EQ(value.name, "");
    EXPECT_EQ(value.data, bytesOf("dflt"));
    EXPECT_EQ(hive_->deleteValue(key, ""), RegStatus::kSuccess);
    EXPECT_EQ(hive_->queryValue(key, "", &value), RegStatus::kNotFound);
    EXPECT_EQ(hive_->deleteValue(key, ""), RegStatus::kNotFound);
}

// A backslash in a value name is part of the name, not a path, and it still matches
// case-insensitively; no subkey appears.
TEST_F(ContractTest, ValueNamesMayHoldBackslashes) {
    const HiveKey key = create("V");
    EXPECT_EQ(setBinary(key, "back\\slash\\", "b"), RegStatus::kSuccess);
    HiveValue value;
    ASSERT_EQ(hive_->queryValue(key, "BACK\\SLASH\\", &value), RegStatus::kSuccess);
    EXPECT_EQ(value.data, bytesOf("b"));
    EXPECT_TRUE(probe_->subkeys(at("V")).empty());
}

// Batches and the hive's life

// Where the hive has batches, a committed one keeps its calls, an undone one drops them, a read
// batch refuses writes, and ending a batch that is not open is a caller's mistake. Where it has
// none, every batch call says so, whatever the state.
TEST_F(ContractTest, BatchesAreAllOrNothingWhereTheHiveHasThem) {
    // This first beginBatch both checks for support and, where batches exist, opens the batch that
    // "Kept" is made in.
    if (hive_->beginBatch() == RegStatus::kNotSupported) {
        EXPECT_EQ(hive_->beginReadBatch(), RegStatus::kNotSupported);
        EXPECT_EQ(hive_->endBatch(true), RegStatus::kNotSupported);
        EXPECT_EQ(hive_->endBatch(false), RegStatus::kNotSupported);
        return;
    }
    create("Kept");
    ASSERT_EQ(hive_->endBatch(true), RegStatus::kSuccess);
    // No batch is open after the commit, so ending one again is a caller's mistake.
    EXPECT_EQ(hive_->endBatch(true), RegStatus::kInvalidParameter);

    ASSERT_EQ(hive_->beginBatch(), RegStatus::kSuccess);
    // The undone batch removes the key, yet its handle still closes. It is erased from handles_ so
    // TearDown does not close it again.
    HiveKey dropped = create("Dropped");
    ASSERT_EQ(hive_->endBatch(false), RegStatus::kSuccess);
    EXPECT_EQ(tryOpen("Dropped"), RegStatus::kNotFound);
    EXPECT_EQ(hive_->closeKey(dropped), RegStatus::kSuccess);
    handles_.erase(std::find(handles_.begin(), handles_.end(), dropped));
    EXPECT_EQ(tryOpen("Kept"), RegStatus::kSuccess);

    // Inside a read batch a write is refused with kAccessDenied, and committing the read batch
    // makes nothing.
    ASSERT_EQ(hive_->beginReadBatch(), RegStatus::kSuccess);
    HiveKey key = 0;
    EXPECT_EQ(hive_->createKey(base_, "DuringARead", kKeyAllAccess, &key, nullptr),
              RegStatus::kAccessDenied);
    ASSERT_EQ(hive_->endBatch(true), RegStatus::kSuccess);
    EXPECT_EQ(tryOpen("DuringARead"), RegStatus::kNotFound);
}

// Destroying a hive closes the handles still open on it: none lives on in the process.
TEST_F(ContractTest, HandlesGoWithTheirHive) {
    // `left` comes from a hive destroyed at the end of the block, and a later hive must not accept
    // it.
    HiveKey left = 0;
    {
        auto other = makeContractHive();
        // The scratch key: the registry's own, or made in the other hive's file.
        ASSERT_EQ(other->hive().createKey(kHkeyCurrentUser, scratch_, kKeyRead, &left, nullptr),
                  RegStatus::kSuccess);
    }
    auto later = makeContractHive();
    EXPECT_EQ(later->hive().closeKey(left), RegStatus::kInvalidHandle);
}

// Limits

TEST_F(ContractTest, NamesBeyondTheLimitsAreRefusedNotTruncated) {
    // A name exactly at the limit is accepted. Under Wine, which takes one more character, tooLong
    // is two over the limit instead of one.
    const std::string longestKey(kMaxKeyNameLength, 'k');
    create(longestKey);
    const std::string tooLong(kMaxKeyNameLength + (has(Quirk::kKeyNamesOneLonger) ? 2 : 1), 'k');
    // Cut to the limit, the name would be the key above: a refusal is the only right answer.
    EXPECT_EQ(tryCreate(tooLong), RegStatus::kInvalidParameter);
    EXPECT_EQ(tryOpen(tooLong), RegStatus::kInvalidParameter);
    EXPECT_EQ(probe_->subkeys(scratch_), Lines{longestKey});

    const HiveKey key = create("V");
    const std::string longestValue(kMaxValueNameLength, 'v');
    EXPECT_EQ(setBinary(key, longestValue, "1"), RegStatus::kSuccess);
    EXPECT_EQ(setBinary(key, longestValue + "w", "2"), RegStatus::kInvalidParameter);
    // The probe lists the one-byte binary value; the over-long name left nothing behind.
    EXPECT_EQ(probe_->values(at("V")), Lines{longestValue + "=type3:1 bytes"});
}

TEST_F(ContractTest, KeysNestAtMost512LevelsFromTheRoot) {
    if (has(Quirk::kNoDepthLimit)) {
        GTEST_SKIP() << "this emulation of the registry does not limit the depth";
    }
    // The scratch key is three levels down; fill the rest a few levels per call.
    std::string path;
    // Adds one "d" per level from 3 up to kMaxKeyDepth, so the deepest key sits kMaxKeyDepth
    // levels from the root (512 by the case's name).
    for (std::size_t level = 3; level < kMaxKeyDepth; ++level) {
        path += (path.empty() ? "" : "\\") + std::string("d");
    }
    HiveKey deepest = 0;
    std::string made;
    // Creates 32 characters at a time. That is 16 levels, since each cut ends on a backslash,
    // which is trimmed; each call makes the missing keys between.
    for (std::size_t from = 0; from < path.size(); from += 32) {
        made = path.substr(0, std::min(path.size(), from + 32));
        if (!made.empty() && made.back() == '\\') {
            made.pop_back();
        }
        ASSERT_EQ(tryCreate(made), RegStatus::kSuccess) << made.size();
    }
    deepest = open(path);
    HiveKey key = 0;
    EXPECT_NE(hive_->createKey(deepest, "one-too-many", kKeyAllAccess, &key, nullptr),
              RegStatus::kSuccess);
    HiveKeyInfo info;
    ASSERT_EQ(hive_->queryInfoKey(deepest, &info), RegStatus::kSuccess);
    EXPECT_EQ(info.subKeyCount, 0u);
}

// The registry object over the backend

TEST_F(ContractTest, RegistryDeleteKeyRemovesTheSubtreeAndKeepsItsParent) {
    // The probe builds a tree under Doomed, plus a sibling Other that must survive.
    probe_->setDword(at("P\\Doomed\\A\\B\\C"), "Deep", 1);
    probe_->setDword(at("P\\Doomed\\A\\b2"), "x", 1);
    probe_->create(at("P\\Doomed\\Z"));
    probe_->create(at("P\\Other"));
    TRegistry registry(*hive_);
    // TRegistry's current key is P; removing a subtree below it must not change it.
    ASSERT_TRUE(registry.OpenKey("\\" + at("P"), false));
    const HiveKey current = registry.CurrentKey();
    EXPECT_TRUE(registry.DeleteKey("\\" + at("P\\Doomed")));
    EXPECT_EQ(registry.CurrentKey(), current);
    EXPECT_EQ(probe_->subkeys(at("P")), Lines{"Other"});
    // Deleting again, or deleting below a missing parent, gives false and creates nothing.
    EXPECT_FALSE(registry.DeleteKey("\\" + at("P\\Doomed")));
    EXPECT_FALSE(registry.DeleteKey("\\" + at("Q\\Missing")));
    EXPECT_FALSE(probe_->exists(at("Q"))) << "a failed delete must create nothing";
}

// Stuck grants only kKeyRead. DeleteKey returns false, yet Free is gone: the keys that could be
// removed were removed, and Stuck with its child stays.
TEST_F(ContractTest, RegistryDeleteKeyIsFalseWhenAKeyBelowResists) {
    create("P\\Free");
    create("P\\Stuck\\Below");
    restrict("P\\Stuck", kKeyRead);
    TRegistry registry(*hive_);
    EXPECT_FALSE(registry.DeleteKey("\\" + at("P")));
    EXPECT_EQ(probe_->subkeys(at("P")), Lines{"Stuck"});
}

TEST_F(ContractTest, RegistryOpenKeyCreatesAndAFailedOneKeepsTheCurrentKey) {
    create("Locked");
    restrict("Locked", kKeyRead);
    TRegistry registry(*hive_);
    // With create set, the missing path is made and becomes the current key.
    ASSERT_TRUE(registry.OpenKey("\\" + at("Made\\Here"), true));
    const HiveKey first = registry.CurrentKey();
    // A refused open and an open of a missing key without create both fail, leave the current key,
    // and make nothing.
    EXPECT_FALSE(registry.OpenKey("\\" + at("Locked"), true));
    EXPECT_FALSE(registry.OpenKey("\\" + at("Missing"), false));
    EXPECT_FALSE(probe_->exists(at("Missing")));
    EXPECT_EQ(registry.CurrentKey(), first);
    // The write goes to the current key, Made\Here.
    registry.WriteInteger("Top", 7);
    EXPECT_EQ(probe_->values(at("Made\\Here")), Lines{"Top=dword:7"});
    // A path with no leading backslash opens relative to the current key.
    ASSERT_TRUE(registry.OpenKey("Deeper", true));
    EXPECT_TRUE(probe_->exists(at("Made\\Here\\Deeper")));
}

// CreateKey makes the key but leaves the current key at 0.
TEST_F(ContractTest, RegistryCreateKeyRaisesWithThePathAsPassed) {
    create("Locked");
    restrict("Locked", kKeyRead);
    TRegistry registry(*hive_);
    EXPECT_TRUE(registry.CreateKey("\\" + at("Fine\\Key")));
    EXPECT_EQ(registry.CurrentKey(), 0u);
    // A key that exists but does not grant all rights cannot be had for creating either.
    const std::string path = "\\" + at("Locked");
    // The refusal must raise ERegistryException, its message carrying the path exactly as passed.
    try {
        registry.CreateKey(path);
        FAIL() << "no raise";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Echec à la création de la clé " + path);
    }
    EXPECT_EQ(registry.CurrentKey(), 0u);
}

TEST_F(ContractTest, RegistryWriteIntegerReplacesAnyTypeAndRaisesWithoutAKey) {
    probe_->setString(at("SizePos"), "Width", "wide");
    TRegistry registry(*hive_);
    // With no key open yet, WriteInteger raises instead of writing.
    try {
        registry.WriteInteger("Top", 0);
        FAIL() << "no raise";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Echec à la définition des données pour 'Top'");
    }
    ASSERT_TRUE(registry.OpenKey("\\" + at("SizePos"), true));
    // "WIDTH" replaces the string value "Width" with a dword under the first spelling. -2 is
    // listed signed by the probe. The values are sorted because their order can differ between
    // backends.
    registry.WriteInteger("WIDTH", 640);
    registry.WriteInteger("Neg", -2);
    Lines values = probe_->values(at("SizePos"));
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (Lines{"Neg=dword:-2", "Width=dword:640"}));
}

}  // namespace
}  // namespace lreset::contract
