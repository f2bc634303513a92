// SPDX-License-Identifier: MIT
// The .reg reader: what it accepts from regedit's files, and how it refuses the rest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hive.h"
#include "RegTextReader.h"
#include "TestBytes.h"
#include "TextCodec.h"

namespace lreset {
namespace {

using regtest::Bytes;
using Kind = RegOperation::Kind;

// Builds an expected key operation. Only kind, line and keyPath are set, and the rest keep the
// defaults of a fresh RegOperation, so an expected list compares these three against what the
// reader yields for [KEY] and [-KEY] lines.
RegOperation keyOp(Kind kind, std::size_t line, std::string path) {
    RegOperation op;
    op.kind = kind;
    op.line = line;
    op.keyPath = std::move(path);
    return op;
}

// The kind is always kSetValue and keyPath stays empty. The expected lists here give value
// operations no key path, so the key they fall under is carried only by the order of operations.
RegOperation valueOp(std::size_t line, std::string name, std::uint32_t type, Bytes data) {
    RegOperation op;
    op.kind = Kind::kSetValue;
    op.line = line;
    op.valueName = std::move(name);
    op.type = type;
    op.data = std::move(data);
    return op;
}

// `text` (ASCII) as regedit writes files: UTF-16 LE after a byte-order mark.
std::string utf16le(std::string_view text) {
    // The mark FF FE makes it little-endian. Each char becomes one code unit with a zero high
    // byte, which holds only for ASCII input: "A" gives FF FE 41 00.
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// After the key at index 0, the operations are e, m, s, z and b at indices 1 to 5. They cover the
// three string types with and without a closing NUL, an empty hex(1), and plain binary.
const std::string kStringTypesText =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_CURRENT_USER\\Software\\T]\n"
    "\"e\"=hex(2):25,00,50,00\n"
    "\"m\"=hex(7):61,00,00,00,62,00\n"
    "\"s\"=hex(1):78,00,00,00\n"
    "\"z\"=hex(1):\n"
    "\"b\"=hex:01,02\n";

// gtest evaluates the streamed message only when the expectation fails, so result.error is
// dereferenced only when it holds a value. The operations are returned even on error so the
// caller's own checks still run.
std::vector<RegOperation> parsed(std::string_view text) {
    RegParseResult result = parseRegText(text);
    EXPECT_FALSE(result.error) << result.error->line << ": " << result.error->message;
    return result.operations;
}

TEST(RegTextReader, ReadsRegeditsOwnUtf16FileWithContinuedHex) {
    const std::string file = utf16le(
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro]\r\n"
        "\"Width\"=dword:0000022f\r\n"
        "\"Blob\"=hex:00,01,02,\\\r\n"
        "  03,04,\\\r\n"
        "  05\r\n"
        "\"Gone\"=-\r\n"
        "\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\Dir]\r\n");
    // Built by hand because valueOp always makes kSetValue. A deletion leaves type and data at
    // their defaults.
    RegOperation gone;
    gone.kind = Kind::kDeleteValue;
    gone.line = 8;
    gone.valueName = "Gone";
    const std::vector<RegOperation> expected = {
        keyOp(Kind::kCreateKey, 3, "Software\\Lyrano\\Lyro"),
        valueOp(4, "Width", kRegDword, {0x2f, 0x02, 0, 0}),
        valueOp(5, "Blob", kRegBinary, {0, 1, 2, 3, 4, 5}),
        gone,
        keyOp(Kind::kDeleteKey, 10, "Software\\Lyrano\\Ldir\\Dir"),
    };
    EXPECT_EQ(parsed(file), expected);
}

TEST(RegTextReader, StoresStringsAsTheRegistryDoes) {
    // A UTF-8 file with its mark, with the short root HKCU. "@" names the default value, which has
    // an empty name.
    const auto ops = parsed(
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
        "[HKCU\\Software\\T]\n"
        "@=\"a\\\\b\\\"\xC3\xA9\"\n");
    // ops[0] is the key operation.
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].valueName, "");
    EXPECT_EQ(ops[1].type, kRegSz);
    EXPECT_EQ(ops[1].data, (Bytes{'a', 0, '\\', 0, 'b', 0, '"', 0, 0xE9, 0, 0, 0}));
}

TEST(RegTextReader, TakesTheLayoutWindowsTakes) {
    // Comments of both kinds, also after values and continuations, blanks around lines and
    // '=', CR-only line ends, empty names in a key path, text after a key's ']', a blank after
    // dword:, a comma after the last byte, a continuation over a blank and a comment line.
    const auto ops = parsed(
        "Windows Registry Editor Version 5.00\r"
        "; exported by hand\r"
        "# so was this\r"
        "   [HKEY_CURRENT_USER\\Software\\\\T\\]   ; trailing\r"
        "  \"a\" = dword: FF  ;255\r"
        "\"b\"=hex(B):01,\\ ; continued\r"
        "\r"
        "  ; between\r"
        "  02, ;last\r"
        "@=\"x\";comment\r");
    const std::vector<RegOperation> expected = {
        keyOp(Kind::kCreateKey, 4, "Software\\T"),
        valueOp(5, "a", kRegDword, {0xff, 0, 0, 0}),
        valueOp(6, "b", kRegQword, {1, 2}),
        valueOp(10, "", kRegSz, {'x', 0, 0, 0}),
    };
    EXPECT_EQ(ops, expected);
}

TEST(RegTextReader, ReadsOld8BitFilesInTheWindowsCodePage) {
    // REGEDIT4 files are 8-bit: text that is not UTF-8 is in code page 1252, as Windows and
    // Wine read it (0x80 is the euro sign, 0x9F a Y with diaeresis, 0xE9 an e with acute), and
    // the bytes of the string types are characters of that code page, stored as UTF-16.
    const auto ops = parsed(
        "REGEDIT4\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\T]\r\n"
        "\"Caf\xE9 \x80\x9F\"=hex(2):25,41,80,00\r\n"
        "\"Bin\"=hex:25,80\r\n");
    // Index 0 is the key, 1 the hex(2) value and 2 the binary one.
    ASSERT_EQ(ops.size(), 3u);
    // The 8-bit name comes out as UTF-8.
    EXPECT_EQ(ops[1].valueName, "Caf\xC3\xA9 \xE2\x82\xAC\xC5\xB8");
    // Each byte of the hex(2) data widens to one UTF-16 unit. 25 and 41 keep their value, 0x80
    // becomes AC 20, and the final 00 byte is already the closing NUL, so nothing more is added.
    EXPECT_EQ(ops[1].data, (Bytes{0x25, 0, 0x41, 0, 0xAC, 0x20, 0, 0}));
    // hex: data is not a string type, so its bytes are not reinterpreted.
    EXPECT_EQ(ops[2].data, (Bytes{0x25, 0x80}));
}

TEST(RegTextReader, TakesTheEscapesWindowsTakes) {
    // \n and \r in names and strings, as Wine's export writes line breaks; any other escaped
    // character stands for itself, which a remark tells.
    const RegParseResult result = parseRegText(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\T]\n"
        "\"two\\nlines\"=\"a\\r\\nb\\\\d\\\"\"\n"
        "\"tab\"=\"C:\\Temp\"\n");
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.operations.size(), 3u);
    // The escape \n in a name gives a real line break in the stored name.
    EXPECT_EQ(result.operations[1].valueName, "two\nlines");
    EXPECT_EQ(result.operations[1].data,
              (Bytes{'a', 0, '\r', 0, '\n', 0, 'b', 0, '\\', 0, 'd', 0, '"', 0, 0, 0}));
    EXPECT_EQ(result.operations[2].data,
              (Bytes{'C', 0, ':', 0, 'T', 0, 'e', 0, 'm', 0, 'p', 0, 0, 0}));
    const std::vector<RegTextRemark> remarks = {
        {5, "read \"\\T\" in quoted text as \"T\", as Windows does", false}};
    EXPECT_EQ(result.remarks, remarks);
}

TEST(RegTextReader, GivesStringTypesTheNulWindowsAdds) {
    // Six operations: the key, then the five values in order.
    const auto ops = parsed(kStringTypesText);
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[1].data, (Bytes{'%', 0, 'P', 0, 0, 0}));        // hex(2) gains its NUL
    EXPECT_EQ(ops[2].data, (Bytes{'a', 0, 0, 0, 'b', 0, 0, 0}));  // hex(7) one NUL at the end
    EXPECT_EQ(ops[3].data, (Bytes{'x', 0, 0, 0}));                // already there
    EXPECT_EQ(ops[4].data, Bytes{});                              // empty stays empty
    EXPECT_EQ(ops[5].data, (Bytes{1, 2}));                        // binary as it stands
}

// A hex value layout. lines may hold several lines joined by backslash continuations, and name
// becomes the test's name.
struct HexLayout {
    const char* name;
    std::string lines;  // after "b"=
    Bytes data;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const HexLayout& c, std::ostream* os) {
    *os << c.name;
}

class RegTextReaderHex : public testing::TestWithParam<HexLayout> {};

// Bytes and continuations as Windows reads them: a byte is hex digits worth at most 0xFF, a
// continuation follows a comma, and the next line starts with a byte.
TEST_P(RegTextReaderHex, ReadsTheBytesWindowsReads) {
    // Each layout sits between a key line and a following "after" value.
    const auto ops =
        parsed("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\T]\n\"b\"=" +
               GetParam().lines + "\n\"after\"=dword:1\n");
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[1].data, GetParam().data);
    // The name "after" shows the continuation used exactly its own lines and did not swallow the
    // next value.
    EXPECT_EQ(ops[2].valueName, "after");
}

// In LeadingZerosSignAnd0x, 0001, +2 and 0x3 read as 1, 2 and 3, and 00ff as 0xFF: leading zeros
// are allowed as long as the value fits in a byte. CommaAtTheEndOfTheLastLine shows a trailing
// comma after the last byte adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, RegTextReaderHex,
    testing::Values(HexLayout{"BlanksAfterCommas", "hex: 01, 2,\t3", {1, 2, 3}},
                    HexLayout{"LeadingZerosSignAnd0x", "hex:0001,+2,0x3,00ff", {1, 2, 3, 0xFF}},
                    HexLayout{"CommaAtTheEndOfTheLastLine", "hex:01,\\\n  02,", {1, 2}},
                    HexLayout{"BlanksAroundTheBackslash", "hex:01, \\  \n  02", {1, 2}},
                    HexLayout{"ContinuationRightAfterTheColon", "hex:\\\n  01", {1}},
                    HexLayout{"CommentAfterABytesBlank", "hex:01 ;c", {1}},
                    HexLayout{"SingleDigits", "hex:1,a,F", {0x01, 0x0A, 0x0F}}),
    [](const testing::TestParamInfo<HexLayout>& param) { return param.param.name; });

// A text decoded once reads as the bytes it came from, in every encoding the reader takes.
TEST(RegTextReader, DecodedOnceReadsAsTheBytesItCameFrom) {
    // Non-ASCII UTF-8 appears in a key name, a value name and a value, so every encoding below
    // carries characters beyond one byte.
    const std::string body =
        "[HKEY_CURRENT_USER\\Software\\Lyrano\\Donn\xC3\xA9"
        "es\\\xE6\x97\xA5\xE6\x9C\xAC]\r\n"
        "\"Cl\xC3\xA9\"=\"\xE6\x97\xA5\xE6\x9C\xAC\"\r\n"
        "\"b\"=hex(1):41,e9\r\n";
    // Encodes UTF-8 to UTF-16 LE through nextUtf8 and appendUtf16Le, dereferencing each result, so
    // it relies on every input here decoding. For big-endian it swaps each byte pair and writes
    // the FE FF mark: "A" gives FE FF 00 41.
    auto utf16 = [](std::string_view utf8, bool bigEndian) {
        std::vector<std::uint8_t> le;
        for (std::size_t pos = 0; pos < utf8.size();) {
            appendUtf16Le(*nextUtf8(utf8, &pos), &le);
        }
        // The mark is written ahead of the swapped units, so it matches the byte order chosen.
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (std::size_t i = 0; i < le.size(); i += 2) {
            bytes += static_cast<char>(le[bigEndian ? i + 1 : i]);
            bytes += static_cast<char>(le[bigEndian ? i : i + 1]);
        }
        return bytes;
    };
    const std::string unicode = "Windows Registry Editor Version 5.00\r\n" + body;
    // From the top: UTF-8 without and with its mark, UTF-16 LE and BE, LE with its mark cut off,
    // an 8-bit REGEDIT4 text, the same in UTF-16, a text that starts with U+FEFF after its mark,
    // and LE text ending in the unpaired unit D800.
    const std::vector<std::string> texts = {
        unicode,
        "\xEF\xBB\xBF" + unicode,
        utf16(unicode, false),
        utf16(unicode, true),
        utf16(unicode, false).substr(2),
        "REGEDIT4\r\n[HKCU\\Software\\T]\r\n\"Caf\xE9\"=hex(1):41,e9\r\n",
        // The bytes of hex(1) are characters of the code page only in an 8-bit REGEDIT4 text.
        utf16("REGEDIT4\r\n[HKCU\\Software\\T]\r\n\"b\"=hex(1):41,e9\r\n", false),
        // Starting with U+FEFF after its mark, a text is no registry file, decoded or not.
        utf16("\xEF\xBB\xBF" + unicode, false),
        utf16(unicode, false) + std::string("\0\xD8", 2),
    };
    // Each text goes through both paths: parseRegText in one call, or decodeRegText followed by
    // readRegText.
    for (const std::string& text : texts) {
        // Prints the text being tried, so a failure shows which input it came from.
        SCOPED_TRACE(testing::PrintToString(text));
        const RegParseResult raw = parseRegText(text);
        std::string decoded = text;
        bool eightBit = false;
        // A decoding error must match the one-call parse in line and message, and must leave the
        // text untouched.
        if (const std::optional<RegTextError> error = decodeRegText(&decoded, &eightBit)) {
            ASSERT_TRUE(raw.error);
            EXPECT_EQ(error->line, raw.error->line);
            EXPECT_EQ(error->message, raw.error->message);
            EXPECT_EQ(decoded, text);
            continue;
        }
        // After decoding, the text is UTF-8 whatever it started as. eightBit carries on whether
        // its string bytes belong to the code page.
        EXPECT_TRUE(isUtf8(decoded));
        std::vector<RegOperation> again;
        const std::optional<RegTextError> error =
            readRegText(DecodedRegText{decoded, eightBit}, [&again](RegOperation&& op) {
                again.push_back(std::move(op));
                return true;
            });
        // Both paths must agree on whether there is an error, and when there is none, on every
        // operation.
        EXPECT_EQ(error.has_value(), raw.error.has_value());
        if (!error) {
            EXPECT_EQ(again, raw.operations);
        }
    }
}

// An empty error means the data must be read, and only then are type and data compared.
struct LoneData {
    const char* name;
    std::string text;
    std::uint32_t type;
    Bytes data;
    std::string error;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LoneData& c, std::ostream* os) {
    *os << c.name;
}

class RegValueData : public testing::TestWithParam<LoneData> {};

TEST_P(RegValueData, ReadsOneValuesDataAsAValueLineHoldsIt) {
    // parseRegValueData reads only the text after "=". "-" is refused here, though it deletes a
    // value in a file. The one-line case "hex:01,\\" keeps the byte before the backslash, and its
    // messages lack the "skipped: " prefix of a file's remarks.
    const RegValueDataResult result = parseRegValueData(GetParam().text);
    EXPECT_EQ(result.error, GetParam().error);
    if (GetParam().error.empty()) {
        EXPECT_EQ(result.type, GetParam().type);
        EXPECT_EQ(result.data, GetParam().data);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegValueData,
    testing::Values(
        LoneData{"Dword", "dword:0000022f", kRegDword, {0x2f, 0x02, 0, 0}, ""},
        LoneData{"Text", "\"a\\nb\"", kRegSz, {'a', 0, '\n', 0, 'b', 0, 0, 0}, ""},
        LoneData{
            "Qword", "hex(b):01,02,03,04,05,06,07,08", kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}, ""},
        LoneData{
            "ExpandGainsItsNul", "hex(2):25,00,50,00", kRegExpandSz, {'%', 0, 'P', 0, 0, 0}, ""},
        LoneData{"EmptyBinary", "hex:", kRegBinary, {}, ""},
        LoneData{"Delete",
                 "-",
                 0,
                 {},
                 "unknown value data \"-\" (expected \"text\", dword:, hex:, hex(N): or -)"},
        LoneData{"Continued", "hex:01,\\", kRegBinary, {1}, ""},
        LoneData{"TwoLines", "dword:1\ndword:2", 0, {}, "value data must be one line"},
        LoneData{"UpperCase",
                 "DWORD:1",
                 0,
                 {},
                 "Windows reads \"dword:\" and \"hex\" only in lower case"},
        LoneData{"NulEscape", "\"a\\0b\"", 0, {}, "\\0 in quoted text"},
        LoneData{"Unquoted",
                 "text",
                 0,
                 {},
                 "unknown value data \"text\" (expected \"text\", dword:, hex:, hex(N): or -)"}),
    [](const testing::TestParamInfo<LoneData>& param) { return param.param.name; });

// line is the line number the error must name.
struct Refusal {
    const char* name;
    std::string text;
    std::size_t line;
    std::string message;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

class RegTextReaderRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(RegTextReaderRefusal, NamesTheLineAndTheReasonAndKeepsNothing) {
    const RegParseResult result = parseRegText(GetParam().text);
    // A refusal discards the whole text: even a valid [KEY] line before the failing line yields no
    // operation.
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->line, GetParam().line);
    EXPECT_EQ(result.error->message, GetParam().message);
    EXPECT_TRUE(result.operations.empty());
}

const std::string kHead =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\T]\n";
const std::string kNotRegistry =
    "not a registry file: the first line must be \"Windows Registry Editor Version 5.00\" or "
    "\"REGEDIT4\"";

// What Windows refuses whole, and what the hive cannot hold at all.
INSTANTIATE_TEST_SUITE_P(
    Table, RegTextReaderRefusal,
    testing::Values(
        Refusal{"BadHeader", "Windows Registry Editor Version 4.00\n", 1, kNotRegistry},
        Refusal{"EmptyText", "", 1, kNotRegistry},
        Refusal{"BlankAfterHeader", "Windows Registry Editor Version 5.00 \n", 1, kNotRegistry},
        Refusal{"LineBeforeHeader", "\nREGEDIT4\n", 1, kNotRegistry},
        Refusal{"LowerCaseHeader", "regedit4\n", 1, kNotRegistry},
        Refusal{"Utf16WithoutItsMark", std::string("W\0i\0", 4), 1,
                "UTF-16 text without a byte-order mark, which Windows refuses too: save it as "
                "UTF-16 with its mark (\"Unicode\" in Notepad)"},
        Refusal{"KeyOutsideCurrentUser", kHead + "[HKEY_LOCAL_MACHINE\\Software\\T]\n", 4,
                "key outside HKEY_CURRENT_USER: the hive holds only the current user's keys"},
        Refusal{"ShortRootOutsideCurrentUser", kHead + "[-hklm\\Software\\T]\n", 4,
                "key outside HKEY_CURRENT_USER: the hive holds only the current user's keys"},
        Refusal{"InvalidUtf8AfterItsMark", "\xEF\xBB\xBF" + kHead + "\"a\"=\"\xC3\"\n", 4,
                "text is not valid UTF-8"},
        Refusal{"LoneSurrogate",
                std::string("\xFF\xFE"
                            "R\0\n\0\x00\xD8",
                            8),
                2, "text is not valid UTF-16"}),
    [](const testing::TestParamInfo<Refusal>& param) { return param.param.name; });

// applied counts the operations kept, among them the kHead key and the "end" value the test
// appends, so a case whose own lines are all skipped expects 2.
struct Skip {
    const char* name;
    std::string lines;  // after kHead, from line 4
    std::vector<std::size_t> skipped;
    std::string firstReason;
    std::size_t applied;  // operations Windows applies, the [KEY] line of kHead among them
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Skip& c, std::ostream* os) {
    *os << c.name;
}

class RegTextReaderSkip : public testing::TestWithParam<Skip> {};

// Each line Windows skips is named with its reason; the rest is read as Windows reads it.
TEST_P(RegTextReaderSkip, NamesEveryLineWindowsSkipsAndReadsTheRest) {
    // The "end" line follows the case's lines, and its fate shows how far a skip reaches.
    const RegParseResult result = parseRegText(kHead + GetParam().lines + "\"end\"=dword:1\n");
    ASSERT_FALSE(result.error) << result.error->message;
    std::vector<std::size_t> lines;
    for (const RegTextRemark& remark : result.remarks) {
        // Every remark here must report a skipped line, not just a notice.
        EXPECT_TRUE(remark.skipped) << remark.message;
        lines.push_back(remark.line);
    }
    EXPECT_EQ(lines, GetParam().skipped);
    ASSERT_FALSE(result.remarks.empty());
    EXPECT_EQ(result.remarks.front().message, GetParam().firstReason);
    EXPECT_EQ(result.operations.size(), GetParam().applied);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegTextReaderSkip,
    testing::Values(
        Skip{"JunkLine",
             "Width=3\n",
             {4},
             "skipped: \"Width=3\" is not a [KEY] line, a \"name\"=value line or a comment",
             2},
        Skip{"ControlBytesInJunk",
             "\x1b]0;owned\x07\x1b[2J rest of a long line\n",
             {4},
             "skipped: \"\\x1b]0;owned\\x07…\" is not a [KEY] line, a \"name\"=value line or a "
             "comment",
             2},
        Skip{"NulEscape", "\"a\"=\"x\\0y\"\n", {4}, "skipped: \\0 in quoted text", 2},
        Skip{"UnterminatedString",
             "\"ok\"=\"fine\"\n\"s\"=\"abc\n",
             {5},
             "skipped: quoted text without its closing '\"'",
             3},
        Skip{"TextAfterString",
             "\"a\"=\"x\" y\n\"b\"=\"x\"#c\n",
             {4, 5},
             "skipped: text after the closing quote",
             2},
        Skip{"MissingEquals", "@ \"x\"\n", {4}, "skipped: no '=' after the value name", 2},
        Skip{"DeleteWithText",
             "\"a\"=-\"Test\"\n",
             {4},
             "skipped: text after the '-' that deletes a value",
             2},
        Skip{"DwordNineDigits",
             "\"d\"=dword:000000001\n",
             {4},
             "skipped: a dword needs 1 to 8 hex digits",
             2},
        Skip{"DwordWithText",
             "\"d\"=dword:12g\n",
             {4},
             "skipped: text after the digits of a dword",
             2},
        Skip{"UpperCaseDword",
             "\"d\"=DWORD:1\n\"h\"=HEX:01\n",
             {4, 5},
             "skipped: Windows reads \"dword:\" and \"hex\" only in lower case",
             2},
        Skip{"TypeBeyond32Bits",
             "\"b\"=hex(100000000):01\n",
             {4},
             "skipped: the type in hex(N) is more than 32 bits",
             2},
        Skip{"BadHexByte",
             "\"b\"=hex:01,zz\n\"c\"=hex:100\n",
             {4, 5},
             "skipped: \"zz\" in hex data is not a byte (1 or 2 hex digits)",
             2},
        Skip{"BlankBeforeComma",
             "\"b\"=hex:01 ,02\n",
             {4},
             "skipped: a blank before a comma in hex data",
             2},
        Skip{"LeadingComma",
             "\"b\"=hex:,01\n",
             {4},
             "skipped: a comma where hex data needs a byte",
             2},
        Skip{"NoCommaBeforeBackslash",
             "\"b\"=hex:01,02\\\n  03\n",
             {4, 5},
             "skipped: no comma before the '\\' that continues hex data",
             2},
        // The value line that the data runs into goes with it.
        Skip{"ContinuationIntoTheNextValue",
             "\"b\"=hex:01,\\\n\"c\"=\"x\"\n",
             {4},
             "skipped: \"\"c\"=\"x\"\" in hex data is not a byte (1 or 2 hex digits)",
             2},
        Skip{"ContinuationLineStartsWithAComma",
             "\"b\"=hex:01,\\\n  ,02\n",
             {4},
             "skipped: a comma where hex data needs a byte",
             2},
        Skip{"HashLineInsideAContinuation",
             "\"b\"=hex:01,\\\n#c\n  02\n",
             {4, 6},
             "skipped: \"#c\" in hex data is not a byte (1 or 2 hex digits)",
             2},
        Skip{"UnclosedKeyKeepsTheKeyBefore",
             "[HKEY_CURRENT_USER\\Software\n\"a\"=\"x\"\n",
             {4},
             "skipped: a key line without its closing ']'",
             3},
        Skip{"BlankAfterTheBracketKeepsTheKeyBefore",
             "[ HKCU\\T]\n\"a\"=\"x\"\n",
             {4},
             "skipped: a blank right after the '[' of a key line",
             3},
        Skip{"UnknownRootSkipsItsValues",
             "[HKEY_NOPE\\x]\n\"a\"=\"x\"\n[HKCU\\T]\n",
             {4, 5},
             "skipped with its values: \"HKEY_NOPE\" is not a root of the registry",
             3},
        Skip{"KeyNameTooLong",
             "[HKCU\\" + std::string(256, 'k') + "]\n",
             {4, 5},
             "skipped with its values: key name longer than 255 characters",
             1},
        Skip{"DeletingTheRoot",
             "[-HKEY_CURRENT_USER]\n",
             {4, 5},
             "skipped with its values: HKEY_CURRENT_USER itself cannot be deleted",
             1},
        Skip{"ValueUnderDeletion",
             "[-HKCU\\Software\\T]\n",
             {5},
             "skipped: a value line under a key deletion [-KEY]",
             2},
        Skip{"NulCharacterEndsTheText",
             std::string("\"a\"=\"x\"\0\"b\"=\"y\"\n", 16),
             {4},
             "a NUL character, after which Windows reads nothing: the rest of the text is "
             "skipped",
             2}),
    [](const testing::TestParamInfo<Skip>& param) { return param.param.name; });

TEST(RegTextReader, SkipsValuesBeforeAnyKey) {
    const RegParseResult result = parseRegText("REGEDIT4\n\"a\"=dword:1\n");
    ASSERT_FALSE(result.error);
    const std::vector<RegTextRemark> remarks = {
        {2, "skipped: a value line before any [KEY] line", true}};
    EXPECT_EQ(result.remarks, remarks);
    EXPECT_TRUE(result.operations.empty());
}

}  // namespace
}  // namespace lreset
