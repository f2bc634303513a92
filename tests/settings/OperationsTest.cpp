// SPDX-License-Identifier: MIT
// The reset procedure and the presence check, on a real hive, with the failures a hive can
// cause injected through FaultyHive.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Exception.h"
#include "ExpectedLog.h"
#include "FaultyHive.h"
#include "HiveProbe.h"
#include "PresenceCheck.h"
#include "ResetProcedure.h"
#include "SqliteHive.h"
#include "TempFolder.h"

namespace lreset {
namespace {

using testing::expectedLog;
using testing::FaultyHive;
using testing::HiveProbe;
using Lines = std::vector<std::string>;

// Key paths as HiveProbe takes them in these tests, with a leading backslash; Lyro and Dir are
// cleared by a reset, while SizePos only has its own values rewritten.
constexpr const char* kLyro = "\\Software\\Lyrano\\Lyro";
constexpr const char* kDir = "\\Software\\Lyrano\\Ldir\\Dir";
constexpr const char* kSizePos = "\\Software\\Lyrano\\Ldir\\SizePos";

// The values a reset leaves in Lyro, in the order probe_.values lists them, which is creation
// order, so the order of the writes is also checked.
const Lines kLyroDefaults = {"Top=dword:0",      "Left=dword:0",     "Width=dword:559",
                             "Height=dword:364", "pTop=dword:0",     "pLeft=dword:0",
                             "pWidth=dword:760", "pHeight=dword:515"};

// Keeps every logged line; failNext makes exactly one later append throw and then clears itself,
// so each arming causes one failure.
struct RecordingLog : MessageLog {
    void append(std::string_view line) override {
        if (failNext) {
            failNext = false;
            throw Exception("the log is full");
        }
        lines.emplace_back(line);
    }
    Lines lines;
    bool failNext = false;
};

// Answers every question with the fixed answer and records, for each ask, the text and then the
// caption, so one ask adds two entries; only the flags of the last ask are kept.
struct ScriptedPrompt : Prompt {
    explicit ScriptedPrompt(int given) : answer(given) {}
    int ask(std::string_view text, std::string_view caption, std::uint32_t flags) override {
        asked.emplace_back(text);
        asked.emplace_back(caption);
        askedFlags = flags;
        return answer;
    }
    int answer;
    Lines asked;
    std::uint32_t askedFlags = 0;
};

// Starts enabled, so a test can see whether the presence check turned it off.
struct Switch : EnableSwitch {
    void setEnabled(bool on) override { enabled = on; }
    bool enabled = true;
};

// Members are built in declaration order: the temporary folder first, then the hive file inside
// it, then the probe over that hive; each test gets a fresh empty hive.
class OperationsTest : public ::testing::Test {
  protected:
    // A new prompt is made for each call, but log_ is shared, so lines from several runs in one
    // test add up.
    ResetReport reset(Hive& hive, int answer = kIdOk) {
        ScriptedPrompt prompt(answer);
        return runResetProcedure(hive, log_, prompt);
    }
    // Runs on the real hive and answers OK.
    ResetReport reset() { return reset(hive_); }

    testing::TempFolder folder_;
    SqliteHive hive_{folder_ / "hkcu.sqlite"};
    HiveProbe probe_{hive_};
    RecordingLog log_;
};

// Cancel is given so only the question is checked and nothing is reset.
TEST_F(OperationsTest, TheWarningIsAskedWithItsTextCaptionAndFlags) {
    ScriptedPrompt prompt(kIdCancel);
    runResetProcedure(hive_, log_, prompt);
    // Two entries means the procedure asked exactly once.
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0],
              "The Lyrano registries will be reinitialized. You may loose some of your settings."
              "     Les registres de Lyrano vont etre reinitialises. Vous risquez de perdre "
              "certains de vos parametres");
    EXPECT_EQ(prompt.asked[1], "Lreset  Warning");
    EXPECT_EQ(prompt.askedFlags, 0x31u);
}

// Seeds one value so an untouched hive can be told apart from an empty one after the runs.
TEST_F(OperationsTest, AnyAnswerButOkChangesNothing) {
    probe_.setDword(kLyro, "Top", 42);
    const Lines before = probe_.dump("\\Software");
    // With no answer of OK, the report says no stage was done, starting with the first,
    // kLyroRecreated.
    for (const int answer : {kIdCancel, 0, 7}) {
        EXPECT_EQ(reset(hive_, answer).firstMissing(), ResetStage::kLyroRecreated);
    }
    // Three refused runs log nothing and change nothing in the dump.
    EXPECT_TRUE(log_.lines.empty());
    EXPECT_EQ(probe_.dump("\\Software"), before);
}

// From nothing, every stage is done and all three keys exist; Dir exists but holds no values.
TEST_F(OperationsTest, AResetOnAnEmptyHiveBuildsEveryKey) {
    const ResetReport report = reset();
    EXPECT_EQ(report.firstMissing(), std::nullopt);
    EXPECT_EQ(report.notDeleted(), std::nullopt) << "an absent key needs no deleting";
    EXPECT_EQ(log_.lines, expectedLog());
    EXPECT_EQ(probe_.values(kLyro), kLyroDefaults);
    EXPECT_TRUE(probe_.subkeys(kLyro).empty());
    EXPECT_TRUE(probe_.values(kDir).empty());
    EXPECT_EQ(probe_.values(kSizePos),
              (Lines{"Top=dword:0", "Left=dword:0", "Width=dword:640", "Height=dword:480"}));
}

// Seeds extra values, deep subkeys, a string where SizePos expects a dword, and a sibling key
// outside the reset's reach.
TEST_F(OperationsTest, AResetClearsLyroAndDirAndKeepsWhatElseLyranoStored) {
    probe_.setDword(kLyro, "Extra", 1);
    probe_.setDword(std::string(kLyro) + "\\Sub\\Deeper\\Deepest", "x", 1);
    probe_.setString(std::string(kDir) + "\\Recent", "path", "/home/x");
    probe_.setDword(kDir, "Count", 3);
    probe_.setString(kSizePos, "Width", "wide");
    probe_.setDword(kSizePos, "Maximized", 1);
    probe_.setDword("\\Software\\Lyrano\\Ldir\\Sibling", "Kept", 5);

    // The answer is OK, so every stage runs.
    reset();

    EXPECT_EQ(log_.lines, expectedLog());
    EXPECT_EQ(probe_.values(kLyro), kLyroDefaults);
    EXPECT_TRUE(probe_.subkeys(kLyro).empty());
    EXPECT_TRUE(probe_.values(kDir).empty());
    EXPECT_TRUE(probe_.subkeys(kDir).empty());
    // Worked example: SizePos held Width="wide" and Maximized=1; Width is overwritten in place as
    // dword 640 and keeps its first position, Maximized stays, and Top, Left and Height are
    // appended after them.
    EXPECT_EQ(probe_.values(kSizePos), (Lines{"Width=dword:640", "Maximized=dword:1", "Top=dword:0",
                                              "Left=dword:0", "Height=dword:480"}));
    // A key beside Dir under Ldir is not touched.
    EXPECT_EQ(probe_.values("\\Software\\Lyrano\\Ldir\\Sibling"), Lines{"Kept=dword:5"});
}

// The log is shared, so two runs give ten lines, five per run.
TEST_F(OperationsTest, TwoRunsLogTenLinesAndLeaveWhatOneRunLeaves) {
    reset();
    const Lines afterOne = probe_.dump("\\Software");
    reset();
    EXPECT_EQ(log_.lines.size(), 10u);
    // A second run leaves the same keys and values as the first.
    EXPECT_EQ(probe_.dump("\\Software"), afterOne);
}

// Lyrano exists but grants only read, so creating Lyro under it is refused.
TEST_F(OperationsTest, AParentThatRefusesNewKeysStopsTheResetWithTheCreationMessage) {
    probe_.create("\\Software\\Lyrano");
    probe_.setRights("\\Software\\Lyrano", kKeyRead);
    try {
        reset();
        FAIL() << "the failure must leave the procedure";
    } catch (const ERegistryException& e) {
        // The message names the key that could not be made.
        EXPECT_EQ(e.Message(), "Echec à la création de la clé \\Software\\Lyrano\\Lyro");
    }
    // Nothing is logged, because the first stage never finished.
    EXPECT_TRUE(log_.lines.empty());
}

// One failing hive call, and what the run then logs and leaves.
struct Fault {
    // Also used as the test name and printed by PrintTo.
    const char* name;
    FaultyHive::Call call;
    // The name that picks which calls are matched, such as a key or a value name.
    const char* suffix;
    // How many matching calls pass before the one that fails; in the cases below, "Height" with 1
    // lets Lyro's Height write through and fails the one in SizePos.
    int skip;
    // The lines the run must log despite the failure.
    Lines expectedLog;
    const char* raised;  // nullptr when the run ends normally
};

// Prints only the name, so a failing case is shown by name rather than by its raw bytes.
void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
}

class ResetFaultTest : public OperationsTest, public ::testing::WithParamInterface<Fault> {};

// Each case makes one call fail with access denied and checks the message, the log and the report
// together.
TEST_P(ResetFaultTest, LogsReportsAndLeavesWhatTheFailureAllows) {
    const Fault& fault = GetParam();
    // SizePos holds a value before the run, so the hive is not empty there.
    probe_.setDword(kSizePos, "Keep", 9);
    // FaultyHive wraps the real hive, so calls that are not failed still reach it.
    FaultyHive faulty(hive_);
    faulty.failWhen(fault.call, fault.suffix, RegStatus::kAccessDenied, fault.skip);
    std::string raised;
    std::optional<ResetReport> report;
    try {
        report = reset(faulty);
    } catch (const Exception& e) {
        raised = e.Message();
    }
    // A run that did not raise must have a null raised field, and then raised stays empty.
    EXPECT_EQ(raised, fault.raised ? fault.raised : "");
    EXPECT_EQ(log_.lines, fault.expectedLog);
    // A run that ends normally reports done exactly the stages whose lines it logged.
    ASSERT_EQ(report.has_value(), fault.raised == nullptr);
    if (report) {
        Lines reported;
        // Rebuilds the expected log from the report's done stages, in stage order, and compares it
        // with what was logged.
        for (std::size_t i = 0; i < kResetStageCount; ++i) {
            if (const auto stage = static_cast<ResetStage>(i); report->done(stage)) {
                reported.push_back(testing::expectedLine(stage));
            }
        }
        EXPECT_EQ(reported, log_.lines) << "the stages reported done, as their lines";
    }
}

using enum ResetStage;

// Worked cases: failing Lyro's first create raises with nothing logged; failing Dir's create
// raises after Lyro's line; failing Lyro's second create or its first write drops only kLyroInit;
// failing SizePos drops kSizePosReinit; a refused delete of Lyro logs everything.
INSTANTIATE_TEST_SUITE_P(
    Faults, ResetFaultTest,
    ::testing::Values(
        Fault{"CreateLyro",
              FaultyHive::Call::kCreate,
              "Lyro",
              0,
              {},
              "Echec à la création de la clé \\Software\\Lyrano\\Lyro"},
        Fault{"CreateDir", FaultyHive::Call::kCreate, "Dir", 0, expectedLog({kLyroRecreated}),
              "Echec à la création de la clé \\Software\\Lyrano\\Ldir\\Dir"},
        Fault{"OpenLyro", FaultyHive::Call::kCreate, "Lyro", 1,
              expectedLog({kLyroRecreated, kDirRecreated, kSizePosReinit, kAllDone}), nullptr},
        Fault{"FirstWriteOfLyro", FaultyHive::Call::kSetValue, "Top", 0,
              expectedLog({kLyroRecreated, kDirRecreated, kSizePosReinit, kAllDone}), nullptr},
        Fault{"OpenSizePos", FaultyHive::Call::kCreate, "SizePos", 0,
              expectedLog({kLyroRecreated, kDirRecreated, kLyroInit, kAllDone}), nullptr},
        Fault{"LastWriteOfSizePos", FaultyHive::Call::kSetValue, "Height", 1,
              expectedLog({kLyroRecreated, kDirRecreated, kLyroInit, kAllDone}), nullptr},
        Fault{"DeleteOfLyro", FaultyHive::Call::kDelete, "Lyro", 0, expectedLog(), nullptr}),
    [](const auto& test) { return std::string(test.param.name); });

// A key that refuses to go stays with its old contents. The log reads as it always has; the
// report tells the caller, who may say so.
TEST_F(OperationsTest, AKeyThatWasNotDeletedIsReportedAndTheRunGoesOn) {
    // A subkey with non-ASCII names under Dir, to show what a refused delete leaves.
    probe_.setString(std::string(kDir) + "\\Récents", "fichier", "été.txt");
    FaultyHive faulty(hive_);
    // Only the deletion of Dir itself is refused, with access denied.
    faulty.failWhen(FaultyHive::Call::kDelete, "Dir", RegStatus::kAccessDenied);
    const ResetReport report = reset(faulty);
    EXPECT_EQ(log_.lines, expectedLog());
    // The report names the path of the key that stayed, while the log still reads as a full run.
    EXPECT_EQ(report.notDeleted(), std::optional<std::string_view>(kDir));
    // The subkey is gone even though Dir itself stayed.
    EXPECT_EQ(probe_.subkeys(kDir), Lines{});
}

// Lyro's Height write is refused, so only the first three of its eight values are written; SizePos
// is still written in full, because this failure does not stop the run.
TEST_F(OperationsTest, AFailedWriteLeavesTheValuesBeforeItAndNoneAfter) {
    FaultyHive faulty(hive_);
    faulty.failWhen(FaultyHive::Call::kSetValue, "Height", RegStatus::kAccessDenied);
    reset(faulty);
    EXPECT_EQ(probe_.values(kLyro), (Lines{"Top=dword:0", "Left=dword:0", "Width=dword:559"}));
    EXPECT_EQ(probe_.values(kSizePos),
              (Lines{"Top=dword:0", "Left=dword:0", "Width=dword:640", "Height=dword:480"}));
}

// The reset is kept as a whole before its lines are logged, so a log that fails cannot cut it
// in two: the failure leaves with the keys reset and no line shown.
TEST_F(OperationsTest, AFailingLogAfterAKeptResetLeavesItWhole) {
    // The first line the reset logs throws.
    log_.failNext = true;
    EXPECT_THROW(reset(), Exception);
    EXPECT_TRUE(log_.lines.empty());
    // Lyro holds its defaults and Dir exists, so the reset was kept even though no line was
    // logged.
    EXPECT_EQ(probe_.values(kLyro), kLyroDefaults);
    EXPECT_TRUE(probe_.exists(kDir));
}

// When the store itself fails under the reset (a full disk, an I/O error, a stop asked for), at
// whatever call, the reset is undone whole: the settings stay as they were, no stage is logged,
// and the failure leaves with the store's reason.
class ResetStoreFailureTest : public OperationsTest,
                              public ::testing::WithParamInterface<std::tuple<Fault, RegStatus>> {};

TEST_P(ResetStoreFailureTest, UndoesTheWholeResetAndLogsNothing) {
    // Each case pairs a failing call with a store status other than access denied.
    const auto& [fault, status] = GetParam();
    // Seeds all three keys, with non-ASCII text, so that an undo which dropped or mangled anything
    // would change the dump.
    probe_.setDword(kLyro, "Avant", 1);
    probe_.setString(std::string(kDir) + "\\Récents", "fichier", "été 日本.txt");
    probe_.setString(kSizePos, "Width", "large");
    const Lines before = probe_.dump("\\Software");
    FaultyHive faulty(hive_);
    faulty.failWhen(fault.call, fault.suffix, status, fault.skip);
    try {
        reset(faulty);
        FAIL() << "an undone reset must say so";
    } catch (const ERegistryException& e) {
        // The message is the fixed "not kept" text followed by the description of the store's
        // status.
        EXPECT_EQ(e.Message(), std::string(kResetNotKeptText) + describe(status));
    }
    EXPECT_TRUE(log_.lines.empty());
    // Every key and value is exactly as it was before the run.
    EXPECT_EQ(probe_.dump("\\Software"), before);
}

// Four failing calls times four statuses make sixteen cases.
INSTANTIATE_TEST_SUITE_P(
    Stages, ResetStoreFailureTest,
    ::testing::Combine(
        ::testing::Values(
            Fault{"DeleteOfLyro", FaultyHive::Call::kDelete, "Lyro", 0, {}, nullptr},
            Fault{"CreateOfDir", FaultyHive::Call::kCreate, "Dir", 0, {}, nullptr},
            Fault{"FirstWriteOfLyro", FaultyHive::Call::kSetValue, "Top", 0, {}, nullptr},
            Fault{"LastWriteOfSizePos", FaultyHive::Call::kSetValue, "Height", 1, {}, nullptr}),
        ::testing::Values(RegStatus::kDiskFull, RegStatus::kHiveIoFailed, RegStatus::kCancelled,
                          RegStatus::kBusy)),
    [](const auto& test) {
        // Test names may hold only letters, digits and underscores, so the status is added as its
        // number.
        return std::string(std::get<0>(test.param).name) + "_" +
               std::to_string(static_cast<int>(std::get<1>(test.param)));
    });

// Lyro is missing, so the check creates it empty, finds it, and leaves reinit enabled.
TEST_F(OperationsTest, PresenceCheckCreatesAMissingKeyEmptyAndFindsIt) {
    Switch reinit;
    EXPECT_TRUE(runPresenceCheck(hive_, log_, reinit));
    EXPECT_EQ(log_.lines, Lines{"Database found"});
    EXPECT_TRUE(reinit.enabled);
    EXPECT_TRUE(probe_.values(kLyro).empty());
    EXPECT_TRUE(probe_.subkeys(kLyro).empty());
}

// A key that exists, with a value and a child, is found without any change.
TEST_F(OperationsTest, PresenceCheckLeavesAnExistingKeyAsItWas) {
    probe_.setDword(kLyro, "Top", 12);
    probe_.create(std::string(kLyro) + "\\Child");
    const Lines before = probe_.dump("\\Software");
    Switch reinit;
    EXPECT_TRUE(runPresenceCheck(hive_, log_, reinit));
    EXPECT_EQ(log_.lines, Lines{"Database found"});
    EXPECT_EQ(probe_.dump("\\Software"), before);
}

// Lyro grants only read, so it is reported as not found and reinit is turned off.
TEST_F(OperationsTest, PresenceCheckOfAKeyWithoutAllRightsDisablesReinit) {
    probe_.create(kLyro);
    probe_.setRights(kLyro, kKeyRead);
    Switch reinit;
    EXPECT_FALSE(runPresenceCheck(hive_, log_, reinit));
    EXPECT_EQ(log_.lines, Lines{"Database not found"});
    EXPECT_FALSE(reinit.enabled);
}

// A file that is not a hive gives the same result as a key without all rights.
TEST_F(OperationsTest, PresenceCheckOnAnUnusableHiveSaysNotFound) {
    const auto file = folder_ / "junk.sqlite";
    std::ofstream(file) << "not a hive";
    SqliteHive junk(file);
    Switch reinit;
    EXPECT_FALSE(runPresenceCheck(junk, log_, reinit));
    EXPECT_EQ(log_.lines, Lines{"Database not found"});
    EXPECT_FALSE(reinit.enabled);
}

// The first failed append is the "found" line; it is swallowed, and the result stays true.
TEST_F(OperationsTest, PresenceCheckDropsAFailedFoundLineButNotANotFoundOne) {
    Switch reinit;
    log_.failNext = true;
    bool found = false;
    EXPECT_NO_THROW(found = runPresenceCheck(hive_, log_, reinit));
    EXPECT_TRUE(found) << "the key opened, though its line was lost";
    EXPECT_TRUE(log_.lines.empty());
    EXPECT_TRUE(reinit.enabled);

    // With Lyro made read-only, the failing line is now "not found", and that failure is thrown.
    probe_.setRights(kLyro, kKeyRead);
    log_.failNext = true;
    EXPECT_THROW(runPresenceCheck(hive_, log_, reinit), Exception);
    // The switch is still on from the first half, because the throw comes before it is turned off.
    EXPECT_TRUE(reinit.enabled) << "the switch comes after the line that failed";
}

}  // namespace
}  // namespace lreset
