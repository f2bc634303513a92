// SPDX-License-Identifier: MIT
// Import and export against a real hive file: round trips of every value type, the deleting
// forms, a refused text leaving the hive untouched, subtree removal and key rights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HiveWrapper.h"
#include "KeyRights.h"
#include "KeyTree.h"
#include "OpenedKey.h"
#include "RegApply.h"
#include "RegStatusPrinter.h"
#include "RegTextReader.h"
#include "RegTextWriter.h"
#include "SqliteHive.h"
#include "TempFolder.h"
#include "TestBytes.h"
#include "TextCodec.h"

namespace lreset {
namespace {

using regtest::Bytes;
using regtest::sequence;

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";

// The refusal of a text with lines Windows skips, as import() gives it.
std::string skippedLines(const std::vector<std::string>& lines) {
    std::string message = "0: Windows would skip " + std::to_string(lines.size()) +
                          (lines.size() == 1 ? " line" : " lines") +
                          " of this text, so none of it was applied (--skip-malformed applies "
                          "the rest, as Windows does):";
    // Each skipped line goes on a line of its own, indented two spaces, in the order the caller
    // passes them.
    for (const std::string& line : lines) {
        message += "\n  line " + line;
    }
    return message;
}

// Each test gets a fresh temporary folder holding an empty SQLite hive, so no test sees keys left
// by another. The helpers turn imports and exports into plain strings that the tests can compare.
class RegHive : public ::testing::Test {
  protected:
    // Imports `text`; the failure as "line: message", or "".
    std::string import(std::string_view text) { return import(hive_, text); }
    // Static and taking any Hive, so the same formatting serves the UnbatchedHive wrapper. An
    // empty string means importRegText reported no failure, which is why ASSERT_EQ(import(...),
    // "") checks for success.
    static std::string import(Hive& hive, std::string_view text) {
        if (const auto failure = importRegText(hive, text)) {
            return std::to_string(failure->line) + ": " + failure->message;
        }
        return "";
    }

    // An empty path exports the whole hive, which the tests use as a before-and-after snapshot. A
    // failed export is reported through EXPECT_EQ, but whatever text was produced is still
    // returned.
    std::string exported(std::string_view path = "") {
        std::string text;
        EXPECT_EQ(exportRegText(hive_, path, &text), RegStatus::kSuccess);
        return text;
    }

    // Only the status matters here. The key is closed at once, and only on success, because no
    // handle exists otherwise.
    RegStatus openStatus(std::string_view path, RegAccess access) {
        HiveKey key = 0;
        const RegStatus status = hive_.openKey(kHkeyCurrentUser, path, access, &key);
        if (status == RegStatus::kSuccess) {
            hive_.closeKey(key);
        }
        return status;
    }

    // dir_ must stay declared before hive_: members are built in declaration order, and hive_'s
    // initializer uses dir_.path().
    lreset::testing::TempFolder dir_;
    SqliteHive hive_{dir_.path() / "hkcu.sqlite"};
};

// One value type per case: the value line exactly as the export writes it, and the type and raw
// bytes the hive must hold after importing it.
struct RoundTrip {
    const char* name;
    std::string line;  // as the export writes it
    std::string valueName;
    std::uint32_t type;
    Bytes data;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class RegHiveRoundTrip : public RegHive, public ::testing::WithParamInterface<RoundTrip> {};

// The line is imported alone under Software\T and read back through the hive API, then exported
// again. The trailing "\n\n" is there because the export ends every key block with a blank line.
TEST_P(RegHiveRoundTrip, StoresTheBytesAndExportsTheSameText) {
    const std::string text =
        kHeader + "[HKEY_CURRENT_USER\\Software\\T]\n" + GetParam().line + "\n\n";
    ASSERT_EQ(import(text), "");

    HiveKey key = 0;
    ASSERT_EQ(hive_.openKey(kHkeyCurrentUser, "Software\\T", kKeyRead, &key), RegStatus::kSuccess);
    HiveValue value;
    EXPECT_EQ(hive_.queryValue(key, GetParam().valueName, &value), RegStatus::kSuccess);
    hive_.closeKey(key);
    EXPECT_EQ(value.type, GetParam().type);
    EXPECT_EQ(value.data, GetParam().data);

    EXPECT_EQ(exported("Software\\T"), text);
}

// REG_SZ data is UTF-16 LE with a two-byte terminator. A dword is stored little-endian, so
// 0000022f becomes 2f,02,00,00. "@" is the value with the empty name. A string holding a NUL
// inside cannot be written as quoted text, so it comes back as hex(1). The 60 bytes 00 to 3b wrap
// after 22 bytes and again after 25 more, with ",\" and a two-space indent.
INSTANTIATE_TEST_SUITE_P(
    Table, RegHiveRoundTrip,
    ::testing::Values(
        RoundTrip{"StringWithQuotesAndBackslashes",
                  "\"Path\"=\"C:\\\\Lyrano\\\\\\\"x\\\"\"",
                  "Path",
                  kRegSz,
                  {'C', 0, ':', 0, '\\', 0, 'L', 0, 'y', 0, 'r', 0, 'a', 0,
                   'n', 0, 'o', 0, '\\', 0, '"', 0, 'x', 0, '"', 0, 0,   0}},
        RoundTrip{"Dword", "\"Width\"=dword:0000022f", "Width", kRegDword, {0x2f, 2, 0, 0}},
        RoundTrip{
            "DwordHighBit", "\"Neg\"=dword:ffffffff", "Neg", kRegDword, {0xff, 0xff, 0xff, 0xff}},
        RoundTrip{"Binary", "\"Bin\"=hex:00,7f,80,ff", "Bin", kRegBinary, {0, 0x7f, 0x80, 0xff}},
        RoundTrip{"ExpandString",
                  "\"Exp\"=hex(2):25,00,41,00,25,00,00,00",
                  "Exp",
                  kRegExpandSz,
                  {0x25, 0, 0x41, 0, 0x25, 0, 0, 0}},
        RoundTrip{"MultiString",
                  "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00",
                  "Multi",
                  kRegMultiSz,
                  {0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}},
        RoundTrip{"Qword",
                  "\"Q\"=hex(b):ef,cd,ab,89,67,45,23,01",
                  "Q",
                  kRegQword,
                  {0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0x01}},
        RoundTrip{"None", "\"Nothing\"=hex(0):", "Nothing", kRegNone, {}},
        RoundTrip{"DefaultValue",
                  "@=\"d\xC3\xA9"
                  "faut\"",
                  "",
                  kRegSz,
                  {'d', 0, 0xe9, 0, 'f', 0, 'a', 0, 'u', 0, 't', 0, 0, 0}},
        RoundTrip{"NonAsciiName",
                  "\"Gr\xC3\xB6\xC3\x9F"
                  "e \xE2\x9C\x93\"=dword:00000001",
                  "Gr\xC3\xB6\xC3\x9F"
                  "e \xE2\x9C\x93",
                  kRegDword,
                  {1, 0, 0, 0}},
        RoundTrip{"NameWithBackslashAndQuote",
                  "\"a\\\\b\\\"c\"=dword:00000002",
                  "a\\b\"c",
                  kRegDword,
                  {2, 0, 0, 0}},
        RoundTrip{"StringWithANulInside",
                  "\"Raw\"=hex(1):41,00,00,00,42,00,00,00",
                  "Raw",
                  kRegSz,
                  {0x41, 0, 0, 0, 0x42, 0, 0, 0}},
        RoundTrip{"LongBinaryOverThreeLines",
                  "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,"
                  "15,\\\n"
                  "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,"
                  "\\\n"
                  "  2f,30,31,32,33,34,35,36,37,38,39,3a,3b",
                  "Long", kRegBinary, sequence(60)}),
    [](const ::testing::TestParamInfo<RoundTrip>& param) { return param.param.name; });

// Keys are imported in the order b, z, Y, but the export sorts children without regard to case (A
// before b, Y before z) and descends depth-first. The values of Y keep the order they were set in,
// "second" before "first". Keys never named in the text, such as Software and Software\A, still
// get their own empty blocks.
TEST_F(RegHive, ExportWalksKeysDepthFirstInCaseBlindOrder) {
    ASSERT_EQ(import(kHeader + "[HKEY_CURRENT_USER\\Software\\b]\n"
                               "[HKEY_CURRENT_USER\\Software\\A\\z]\n"
                               "\"v\"=dword:00000001\n"
                               "[HKEY_CURRENT_USER\\Software\\A\\Y]\n"
                               "\"second\"=hex:\n"
                               "\"first\"=hex:\n"),
              "");
    EXPECT_EQ(exported(), kHeader +
                              "[HKEY_CURRENT_USER\\Software]\n\n"
                              "[HKEY_CURRENT_USER\\Software\\A]\n\n"
                              "[HKEY_CURRENT_USER\\Software\\A\\Y]\n"
                              "\"second\"=hex:\n"
                              "\"first\"=hex:\n\n"
                              "[HKEY_CURRENT_USER\\Software\\A\\z]\n"
                              "\"v\"=dword:00000001\n\n"
                              "[HKEY_CURRENT_USER\\Software\\b]\n\n");
}

// Here the root holds a value, so it gets a block. In the other exports the root holds no values
// and no [HKEY_CURRENT_USER] block appears.
TEST_F(RegHive, RootGetsAHeaderOnlyWhenItHoldsValues) {
    ASSERT_EQ(import(kHeader + "[HKEY_CURRENT_USER]\n@=dword:00000001\n"), "");
    EXPECT_EQ(exported(), kHeader + "[HKEY_CURRENT_USER]\n@=dword:00000001\n\n");
}

// The export fails with kNotFound and reports the path it could not open. The check on Software
// shows that exporting a missing key does not create the keys along its path.
TEST_F(RegHive, ExportOfAMissingKeyFailsAndNamesIt) {
    std::string text;
    std::string failedPath;
    EXPECT_EQ(exportRegText(hive_, "Software\\Missing", &text, &failedPath), RegStatus::kNotFound);
    EXPECT_EQ(failedPath, "Software\\Missing");
    EXPECT_EQ(openStatus("Software", kKeyRead), RegStatus::kNotFound);
}

// A line break in a key name cannot be written inside a [KEY] line. The failed path names
// Software\T, the key whose child has that name, not the child itself.
TEST_F(RegHive, ExportRefusesAKeyNameTheTextCannotCarry) {
    HiveKey key = 0;
    ASSERT_EQ(
        hive_.createKey(kHkeyCurrentUser, "Software\\T\\two\nlines", kKeyAllAccess, &key, nullptr),
        RegStatus::kSuccess);
    hive_.closeKey(key);
    std::string text;
    std::string failedPath;
    EXPECT_EQ(exportRegText(hive_, "Software", &text, &failedPath), RegStatus::kInvalidParameter);
    EXPECT_EQ(failedPath, "Software\\T");
}

TEST_F(RegHive, ValueNamesWithLineBreaksComeBack) {
    HiveKey key = 0;
    ASSERT_EQ(hive_.createKey(kHkeyCurrentUser, "Software\\T", kKeyAllAccess, &key, nullptr),
              RegStatus::kSuccess);
    const std::uint8_t one = 1;
    const std::string name = "two\r\nlines\\\"";
    ASSERT_EQ(hive_.setValue(key, name, kRegBinary, {&one, 1}), RegStatus::kSuccess);
    hive_.closeKey(key);
    const std::string once = exported("Software\\T");
    EXPECT_NE(once.find("\"two\\r\\nlines\\\\\\\"\"=hex:01\n"), std::string::npos) << once;
    // The key is deleted first, so the re-import builds the value from the text alone instead of
    // leaving the old value in place.
    ASSERT_EQ(import(kHeader + "[-HKEY_CURRENT_USER\\Software\\T]\n"), "");
    ASSERT_EQ(import(once), "");
    EXPECT_EQ(exported("Software\\T"), once);
}

TEST_F(RegHive, ReadsItsExportBackInRegeditsEncoding) {
    std::string line = "\"Long\"=hex:";
    for (int i = 0; i < 40; ++i) {
        line += i == 0 ? "ab" : ",ab";
    }
    // Forty bytes make a line of about 130 characters, long enough that the export has to wrap it.
    // The assertion on "\\\n  " below confirms that the wrapping happened.
    ASSERT_EQ(import(kHeader + "[HKEY_CURRENT_USER\\Software\\T]\n" + line + "\n"), "");
    const std::string once = exported("Software\\T");
    ASSERT_NE(once.find("\\\n  "), std::string::npos);  // wrapped over lines

    ASSERT_EQ(import(kHeader + "[-HKEY_CURRENT_USER\\Software\\T]\n"), "");
    // The import is given the export re-encoded by regeditBytes. It must decode that form and join
    // the wrapped lines back into one value.
    ASSERT_EQ(import(regeditBytes(once)), "");
    EXPECT_EQ(exported("Software\\T"), once);
}

// [-KEY] removes Dir with its whole subtree. Deleting a key that never existed, or a value that is
// absent, is not an error, and "name"=- removes only that value. Ldir keeps an empty block because
// SizePos still lives below it.
TEST_F(RegHive, DeletesSubtreesAndValues) {
    ASSERT_EQ(import(kHeader + "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\Dir\\a\\b\\c]\n"
                               "\"deep\"=dword:00000001\n"
                               "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\Dir\\d]\n"
                               "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\SizePos]\n"
                               "\"Top\"=dword:00000001\n"
                               "\"Left\"=dword:00000002\n"),
              "");
    ASSERT_EQ(import(kHeader + "[-HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\Dir]\n"
                               "[-HKEY_CURRENT_USER\\Software\\Lyrano\\Never\\There]\n"
                               "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\SizePos]\n"
                               "\"Top\"=-\n"
                               "\"Absent\"=-\n"),
              "");
    EXPECT_EQ(exported("Software\\Lyrano"),
              kHeader +
                  "[HKEY_CURRENT_USER\\Software\\Lyrano]\n\n"
                  "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir]\n\n"
                  "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\SizePos]\n"
                  "\"Left\"=dword:00000002\n\n");
    // Deleting the absent Never\There did not create Never on the way.
    EXPECT_EQ(openStatus("Software\\Lyrano\\Never", kKeyRead), RegStatus::kNotFound);
}

// Keys are reached from the key before them; whatever order the text names them in, each
// lands where its own path says.
struct KeyOrder {
    // This table has no name generator, so its tests are numbered, and the name only shows through
    // PrintTo.
    const char* name;
    std::string text;      // after the header, paths below HKEY_CURRENT_USER\Software\O
    std::string expected;  // the export of \Software\O, after the header
};

void PrintTo(const KeyOrder& c, std::ostream* os) {
    *os << c.name;
}

class RegHiveKeyOrder : public RegHive, public ::testing::WithParamInterface<KeyOrder> {};

// The whole text is applied, then only Software\O is exported. O and its intermediate keys appear
// even where the text never names them.
TEST_P(RegHiveKeyOrder, EachKeyLandsWhereItsPathSays) {
    ASSERT_EQ(import(kHeader + GetParam().text), "");
    EXPECT_EQ(exported("Software\\O"), kHeader + GetParam().expected);
}

// The prefix has no closing bracket, so each use appends a subpath and "]" to make one key line.
const std::string kO = "[HKEY_CURRENT_USER\\Software\\O";

// In BackUpToAnAncestor, naming Été again after going down to 深い puts "v" on Été, not on the
// deeper key. In AcrossToACousin, a\d and e\f are reached after a\b\c, each at its own place in
// the tree. In TheSameKeyTwice, both values end up on the one key a, in the order they were set.
INSTANTIATE_TEST_SUITE_P(
    Table, RegHiveKeyOrder,
    ::testing::Values(
        KeyOrder{"BackUpToAnAncestor",
                 kO + "\\Été]\n" + kO + "\\Été\\設定\\深い]\n" + kO + "\\Été]\n\"v\"=\"à\"\n",
                 kO + "]\n\n" + kO + "\\Été]\n\"v\"=\"à\"\n\n" + kO + "\\Été\\設定]\n\n" + kO +
                     "\\Été\\設定\\深い]\n\n"},
        KeyOrder{"AcrossToACousin",
                 kO + "\\a\\b\\c]\n\"c\"=dword:00000001\n" + kO +
                     "\\a\\d]\n\"d\"=dword:00000002\n" + kO + "\\e\\f]\n\"f\"=dword:00000003\n",
                 kO + "]\n\n" + kO + "\\a]\n\n" + kO + "\\a\\b]\n\n" + kO +
                     "\\a\\b\\c]\n\"c\"=dword:00000001\n\n" + kO +
                     "\\a\\d]\n\"d\"=dword:00000002\n\n" + kO + "\\e]\n\n" + kO +
                     "\\e\\f]\n\"f\"=dword:00000003\n\n"},
        // A name written in another case is the same key, stored as first written.
        KeyOrder{"SameNameInAnotherCase",
                 kO + "\\clé]\n" + kO + "\\CLé\\x]\n\"v\"=dword:00000001\n",
                 kO + "]\n\n" + kO + "\\clé]\n\n" + kO + "\\clé\\x]\n\"v\"=dword:00000001\n\n"},
        // A key deleted half-way is made again, not written through a handle on the old one.
        KeyOrder{"AfterItsParentWasDeleted",
                 kO + "\\a\\b]\n\"old\"=dword:00000001\n[-HKEY_CURRENT_USER\\Software\\O\\a]\n" +
                     kO + "\\a\\b\\c]\n\"new\"=dword:00000002\n",
                 kO + "]\n\n" + kO + "\\a]\n\n" + kO + "\\a\\b]\n\n" + kO +
                     "\\a\\b\\c]\n\"new\"=dword:00000002\n\n"},
        KeyOrder{"TheSameKeyTwice",
                 kO + "\\a]\n\"x\"=dword:00000001\n" + kO + "\\a]\n\"y\"=dword:00000002\n",
                 kO + "]\n\n" + kO + "\\a]\n\"x\"=dword:00000001\n\"y\"=dword:00000002\n\n"}));

// A read-only key is passed through to reach a key below it, and values are written there;
// only a key to be made below it is refused.
TEST_F(RegHive, AReadOnlyKeyIsPassedThroughButNotBuiltUnder) {
    // Ouvert exists before its parent Verrou is made read-only. The rights of Verrou do not stop
    // an import from writing a value into this child that already exists.
    ASSERT_EQ(import(kHeader + "[HKEY_CURRENT_USER\\Software\\Verrou\\Ouvert]\n"), "");
    ASSERT_EQ(setKeyRightsAt(hive_, "Software\\Verrou", kKeyRead), RegStatus::kSuccess);
    EXPECT_EQ(import(kHeader + "[HKEY_CURRENT_USER\\Software\\Verrou]\n"
                               "[HKEY_CURRENT_USER\\Software\\Verrou\\Ouvert]\n"
                               "\"v\"=dword:00000001\n"),
              "");
    EXPECT_EQ(exported("Software\\Verrou\\Ouvert"),
              kHeader + "[HKEY_CURRENT_USER\\Software\\Verrou\\Ouvert]\n\"v\"=dword:00000001\n\n");
    // The snapshot taken before the refused import.
    const std::string before = exported();
    EXPECT_EQ(import(kHeader + "[HKEY_CURRENT_USER\\Software\\Verrou\\Ouvert]\n"
                               "[HKEY_CURRENT_USER\\Software\\Verrou\\Nouveau]\n"),
              "4: cannot create key \\Software\\Verrou\\Nouveau: " +
                  std::string(describe(RegStatus::kAccessDenied)));
    EXPECT_EQ(exported(), before);
}

// badLine is appended after five lines that would each change the hive. failure is the exact
// string import() must return for it.
struct Malformed {
    const char* name;
    std::string badLine;
    std::string failure;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Malformed& c, std::ostream* os) {
    *os << c.name;
}

class RegHiveRefusal : public RegHive, public ::testing::WithParamInterface<Malformed> {};

TEST_P(RegHiveRefusal, LeavesTheHiveAsItWas) {
    ASSERT_EQ(import(kHeader + "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro]\n"
                               "\"Width\"=dword:00000001\n"
                               "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro\\Sub]\n"),
              "");
    const std::string before = exported();
    // Everything ahead of the bad line would change the hive if it were applied.
    const std::string text = kHeader +
                             "[-HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro\\Sub]\n"
                             "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro]\n"
                             "\"Width\"=-\n"
                             "\"Height\"=dword:00000002\n"
                             "[HKEY_CURRENT_USER\\Software\\New]\n" +
                             GetParam().badLine + "\n";
    EXPECT_EQ(import(text), GetParam().failure);
    // The deletion of Sub, the removal of Width, the new Height and the new key are all absent
    // from the export, so none of them was applied.
    EXPECT_EQ(exported(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegHiveRefusal,
    ::testing::Values(
        Malformed{"UnterminatedString", "\"s\"=\"abc",
                  skippedLines({"8: skipped: quoted text without its closing '\"'"})},
        Malformed{"DwordNineDigits", "\"d\"=dword:000000001",
                  skippedLines({"8: skipped: a dword needs 1 to 8 hex digits"})},
        Malformed{
            "BadHex", "\"b\"=hex:01,0x2g",
            skippedLines({"8: skipped: \"0x2g\" in hex data is not a byte (1 or 2 hex digits)"})},
        Malformed{"KeyOutsideCurrentUser", "[HKEY_LOCAL_MACHINE\\Software\\Lyrano]",
                  "8: key outside HKEY_CURRENT_USER: the hive holds only the current user's keys"},
        Malformed{
            "JunkLines", "junk\n[HKEY_NOPE]\n\"v\"=dword:1",
            skippedLines({"8: skipped: \"junk\" is not a [KEY] line, a \"name\"=value line or "
                          "a comment",
                          "9: skipped with its values: \"HKEY_NOPE\" is not a root of the "
                          "registry",
                          "10: skipped: a value of the key line 9, which was skipped"})}),
    [](const ::testing::TestParamInfo<Malformed>& param) { return param.param.name; });

// What Windows applies of a text with lines it skips, and nothing of one where it skips all.
TEST_F(RegHive, SkippingMalformedLinesAppliesWhatWindowsApplies) {
    // With skipMalformed set, every line Windows would skip is passed to the remarks callback, and
    // the rest of the text is applied instead of the whole text being refused.
    RegImportOptions options;
    options.skipMalformed = true;
    std::vector<RegTextRemark> remarks;
    options.remarks = [&remarks](RegTextRemark&& remark) { remarks.push_back(remark); };
    // Text lines: 3 is [T], 4 is a, 5 is the nine-digit dword, 6 is an unknown root, 7 is a value
    // under it, 8 is [HKCU\...] and 9 is d. std::nullopt means the import succeeded.
    EXPECT_EQ(importRegText(hive_,
                            kHeader + "[HKEY_CURRENT_USER\\Software\\T]\n"
                                      "\"a\"=dword:1\n"
                                      "\"b\"=dword:123456789\n"
                                      "[HKEY_NOPE]\n"
                                      "\"c\"=dword:3\n"
                                      "[HKCU\\Software\\T]\n"
                                      "\"d\"=\"\\q\"\n",
                            options),
              std::nullopt);
    // "a"=dword:1 is stored and written back as 00000001. HKCU is taken as the current user's
    // root, so d lands in T. Its "\q" is stored as plain "q".
    EXPECT_EQ(exported("Software\\T"), kHeader +
                                           "[HKEY_CURRENT_USER\\Software\\T]\n"
                                           "\"a\"=dword:00000001\n"
                                           "\"d\"=\"q\"\n\n");
    std::vector<std::size_t> lines;
    for (const RegTextRemark& remark : remarks) {
        lines.push_back(remark.line);
    }
    EXPECT_EQ(lines, (std::vector<std::size_t>{5, 6, 7, 9}));

    const std::string before = exported();
    // Every key and value line here is skipped ("a" has no key line before it), so even with
    // skipMalformed the import fails and the hive stays as it was.
    const auto nothing = importRegText(hive_, kHeader + "junk\n\"a\"=dword:1\n", options);
    ASSERT_TRUE(nothing.has_value());
    EXPECT_EQ(nothing->message,
              "nothing in the text could be applied: Windows skips every key and value line of it");
    EXPECT_EQ(exported(), before);
}

TEST_F(RegHive, BadHeaderChangesNothing) {
    const std::string before = exported();
    EXPECT_EQ(import("Windows Registry Editor\n[HKEY_CURRENT_USER\\Software\\New]\n"),
              "1: not a registry file: the first line must be \"Windows Registry Editor "
              "Version 5.00\" or \"REGEDIT4\"");
    EXPECT_EQ(exported(), before);
}

// A hive that offers no batches, as the real registry: calls stand on their own.
class UnbatchedHive : public HiveWrapper {
  public:
    using HiveWrapper::HiveWrapper;
    // Reporting batches as unsupported makes importRegText apply each line as it goes. The test
    // that uses this wrapper shows that lines before a failure then stay applied.
    RegStatus beginBatch() override { return RegStatus::kNotSupported; }
};

const std::string kRefusedImport = kHeader +
                                   "[HKEY_CURRENT_USER\\Software\\Locked]\n"
                                   "[HKEY_CURRENT_USER\\Software\\Before]\n"
                                   "\"b\"=dword:00000001\n"
                                   "[-HKEY_CURRENT_USER\\Software\\Doomed]\n"
                                   "[HKEY_CURRENT_USER\\Software\\Locked]\n"
                                   "\"v\"=dword:00000001\n"
                                   "[HKEY_CURRENT_USER\\Software\\After]\n";

TEST_F(RegHive, ARefusedImportLeavesTheHiveAsItWas) {
    ASSERT_EQ(import(kHeader + "[HKEY_CURRENT_USER\\Software\\Locked]\n"
                               "[HKEY_CURRENT_USER\\Software\\Doomed\\Child]\n"),
              "");
    ASSERT_EQ(setKeyRightsAt(hive_, "Software\\Locked", kKeyRead), RegStatus::kSuccess);
    const std::string before = exported();
    // Naming a read-only key is fine; writing into it is not.
    EXPECT_EQ(import(kRefusedImport), "7: cannot create key \\Software\\Locked: " +
                                          std::string(describe(RegStatus::kAccessDenied)));
    EXPECT_EQ(exported(), before);
}

TEST_F(RegHive, WithoutBatchesARefusedImportKeepsTheLinesBeforeItAndSaysSo) {
    ASSERT_EQ(import(kHeader + "[HKEY_CURRENT_USER\\Software\\Locked]\n"), "");
    ASSERT_EQ(setKeyRightsAt(hive_, "Software\\Locked", kKeyRead), RegStatus::kSuccess);
    UnbatchedHive unbatched(hive_);
    const auto failure = importRegText(unbatched, kRefusedImport);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->line, 7u);
    EXPECT_TRUE(failure->earlierKept);
    EXPECT_EQ(openStatus("Software\\Before", kKeyRead), RegStatus::kSuccess);
    EXPECT_EQ(openStatus("Software\\After", kKeyRead), RegStatus::kNotFound);
    // A malformed text is still refused before its first line is applied.
    EXPECT_EQ(import(unbatched, kHeader + "[HKEY_CURRENT_USER\\Software\\New]\nnonsense\n"),
              skippedLines({"4: skipped: \"nonsense\" is not a [KEY] line, a \"name\"=value line "
                            "or a comment"}));
    EXPECT_EQ(openStatus("Software\\New", kKeyRead), RegStatus::kNotFound);
}

TEST_F(RegHive, AMalformedTextAppliedAsItIsReadChangesNothing) {
    ASSERT_EQ(import(kHeader + "[HKEY_CURRENT_USER\\Software\\Kept]\n\"k\"=dword:1\n"), "");
    const std::string before = exported();
    EXPECT_EQ(import(kHeader + "[-HKEY_CURRENT_USER\\Software\\Kept]\n"
                               "[HKEY_CURRENT_USER\\Software\\New]\n\"n\"=dword:2\n"
                               "\"bad\"=dword:123456789\n"),
              skippedLines({"6: skipped: a dword needs 1 to 8 hex digits"}));
    EXPECT_EQ(exported(), before);
}

// Restricting Lyro to read rights refuses an all-access open but still allows a read. Its parent
// Lyrano is not affected, and granting all access again reopens Lyro fully.
TEST_F(RegHive, RestrictAndGrantDecideWhetherAllRightsOpen) {
    ASSERT_EQ(import(kHeader + "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro]\n"), "");

    ASSERT_EQ(setKeyRightsAt(hive_, "Software\\Lyrano\\Lyro", kKeyRead), RegStatus::kSuccess);
    EXPECT_EQ(openStatus("Software\\Lyrano\\Lyro", kKeyAllAccess), RegStatus::kAccessDenied);
    EXPECT_EQ(openStatus("Software\\Lyrano\\Lyro", kKeyRead), RegStatus::kSuccess);
    EXPECT_EQ(openStatus("Software\\Lyrano", kKeyAllAccess), RegStatus::kSuccess);

    ASSERT_EQ(setKeyRightsAt(hive_, "Software\\Lyrano\\Lyro", kKeyAllAccess), RegStatus::kSuccess);
    EXPECT_EQ(openStatus("Software\\Lyrano\\Lyro", kKeyAllAccess), RegStatus::kSuccess);
}

// Setting the rights of a missing key gives kNotFound and creates nothing along its path. The root
// (empty path) refuses any change of its rights with kAccessDenied and still opens with all
// access.
TEST_F(RegHive, RightsOfMissingKeyOrRootDoNotChange) {
    EXPECT_EQ(setKeyRightsAt(hive_, "Software\\Missing", kKeyRead), RegStatus::kNotFound);
    EXPECT_EQ(openStatus("Software", kKeyRead), RegStatus::kNotFound);
    EXPECT_EQ(setKeyRightsAt(hive_, "", kKeyRead), RegStatus::kAccessDenied);
    EXPECT_EQ(openStatus("", kKeyAllAccess), RegStatus::kSuccess);
}

// Only Software\T\b\c is read-only. Its sibling branch a could be removed, yet the export below
// shows it kept.
TEST_F(RegHive, SubtreeRemovalThatMeetsAKeyThatResistsRemovesNothing) {
    ASSERT_EQ(import(kHeader + "[HKEY_CURRENT_USER\\Software\\T\\a]\n"
                               "[HKEY_CURRENT_USER\\Software\\T\\b\\c]\n"),
              "");
    ASSERT_EQ(setKeyRightsAt(hive_, "Software\\T\\b\\c", kKeyRead), RegStatus::kSuccess);
    const std::string before = exported();
    std::string failedPath;
    // The subtree removal reports the key that resisted in failedPath and removes none of the
    // tree, not even the parts that could go.
    EXPECT_EQ(deleteKeyTree(hive_, "Software\\T", &failedPath), RegStatus::kAccessDenied);
    EXPECT_EQ(failedPath, "Software\\T\\b\\c");
    EXPECT_EQ(exported(), before);
    // The same through an import's [-KEY] of a key above it.
    EXPECT_EQ(import(kHeader + "[-HKEY_CURRENT_USER\\Software]\n"),
              "3: cannot delete key \\Software\\T\\b\\c: " +
                  std::string(describe(RegStatus::kAccessDenied)));
    EXPECT_EQ(exported(), before);

    // Once c accepts all rights, the same removal succeeds. It takes Software\T with it but leaves
    // its parent Software.
    ASSERT_EQ(setKeyRightsAt(hive_, "Software\\T\\b\\c", kKeyAllAccess), RegStatus::kSuccess);
    EXPECT_EQ(deleteKeyTree(hive_, "Software\\T"), RegStatus::kSuccess);
    EXPECT_EQ(openStatus("Software\\T", kKeyRead), RegStatus::kNotFound);
    EXPECT_EQ(openStatus("Software", kKeyRead), RegStatus::kSuccess);
}

// Export hands its text out in pieces, each ending at the end of a character and none much
// longer than 64 KiB, so that a large value is never held again whole; joined, they are the
// text, in UTF-8 as in regedit's UTF-16.
TEST_F(RegHive, ExportsInPiecesThatMakeTheWholeText) {
    // Each of the 100000 rounds adds 14 bytes: five BMP characters at 2 bytes each and one
    // surrogate pair at 4. The quote and backslash must be escaped in quoted text. With the
    // terminator the value is 1,400,002 bytes.
    std::vector<std::uint8_t> cjk;
    for (int i = 0; i < 100000; ++i) {
        for (const char32_t c : {U'日', U'本', U'"', U'\\', U'é', U'\U0001F600'}) {
            appendUtf16Le(c, &cjk);
        }
    }
    cjk.insert(cjk.end(), {0, 0});
    Bytes blob(300000);
    for (std::size_t i = 0; i < blob.size(); ++i) {
        // Every byte value occurs, since i * 7 is truncated to 8 bits. The blob gives a binary
        // value of 300000 bytes.
        blob[i] = static_cast<std::uint8_t>(i * 7);
    }
    OpenedKey key(hive_);
    ASSERT_EQ(key.create("Software\\Lyrano\\Données\\日本", kKeySetValue), RegStatus::kSuccess);
    ASSERT_EQ(hive_.setValue(key.get(), "Clé", kRegSz, cjk), RegStatus::kSuccess);
    ASSERT_EQ(hive_.setValue(key.get(), "Blob", kRegBinary, blob), RegStatus::kSuccess);
    // The same bytes are stored as a multi-string with only a single terminator.
    ASSERT_EQ(hive_.setValue(key.get(), "Multi", kRegMultiSz, cjk), RegStatus::kSuccess);

    std::vector<std::string> pieces;
    // The callback form of the export receives the text in pieces instead of as one string.
    ASSERT_EQ(exportRegText(hive_, "Software\\Lyrano",
                            [&pieces](std::string_view piece) { pieces.emplace_back(piece); }),
              RegStatus::kSuccess);
    std::string joined;
    std::string wide(kRegeditMark);
    for (const std::string& piece : pieces) {
        EXPECT_TRUE(isUtf8(piece));
        // 68 << 10 is 69632 bytes, which allows 4 KiB beyond 64 KiB for a piece to end at a
        // character boundary.
        EXPECT_LE(piece.size(), std::size_t{68} << 10);
        joined += piece;
        // The UTF-16 form is built one piece at a time. It matches the whole-text conversion only
        // when no piece splits a character, such as a surrogate pair.
        appendRegeditBytes(piece, &wide);
    }
    EXPECT_GT(pieces.size(), 20u);
    const std::string whole = exported("Software\\Lyrano");
    EXPECT_EQ(joined, whole);
    // EXPECT_TRUE on the comparison keeps a failure from printing two strings of several megabytes
    // each, as EXPECT_EQ would.
    EXPECT_TRUE(wide == regeditBytes(whole));
}

}  // namespace
}  // namespace lreset
