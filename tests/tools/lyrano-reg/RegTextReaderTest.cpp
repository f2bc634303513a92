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

RegOperation keyOp(Kind kind, std::size_t line, std::string path) {
    RegOperation op;
    op.kind = kind;
    op.line = line;
    op.keyPath = std::move(path);
    return op;
}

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
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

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
    const auto ops = parsed(
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
        "[HKCU\\Software\\T]\n"
        "@=\"a\\\\b\\\"\xC3\xA9\"\n");
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].valueName, "");
    EXPECT_EQ(ops[1].type, kRegSz);
    EXPECT_EQ(ops[1].data, (Bytes{'a', 0, '\\', 0, 'b', 0, '"', 0, 0xE9, 0, 0, 0}));
}

TEST(RegTextReader, TakesLooseButUnambiguousLayout) {
    // Comments, blanks around lines and '=', keyword case, CR-only line ends, trailing
    // backslashes in a key path and a comma after the last byte.
    const auto ops = parsed(
        "Windows Registry Editor Version 5.00\r"
        "; exported by hand\r"
        "   [HKEY_CURRENT_USER\\Software\\T\\\\]   \r"
        "  \"a\" = DWORD:FF  \r"
        "\"b\"=HEX(B):01,\r");
    const std::vector<RegOperation> expected = {
        keyOp(Kind::kCreateKey, 3, "Software\\T"),
        valueOp(4, "a", kRegDword, {0xff, 0, 0, 0}),
        valueOp(5, "b", kRegQword, {1}),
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
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[1].valueName, "Caf\xC3\xA9 \xE2\x82\xAC\xC5\xB8");
    EXPECT_EQ(ops[1].data, (Bytes{0x25, 0, 0x41, 0, 0xAC, 0x20, 0, 0}));
    EXPECT_EQ(ops[2].data, (Bytes{0x25, 0x80}));
}

TEST(RegTextReader, TakesTheEscapesWineWrites) {
    // Wine's reg export writes line breaks and NULs inside names and strings as escapes.
    const auto ops = parsed(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\T]\n"
        "\"two\\nlines\"=\"a\\r\\nb\\0c\\\\d\\\"\"\n");
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].valueName, "two\nlines");
    EXPECT_EQ(ops[1].type, kRegSz);
    EXPECT_EQ(ops[1].data, (Bytes{'a', 0, '\r', 0, '\n', 0, 'b', 0, 0, 0,
                                  'c', 0, '\\', 0, 'd',  0, '"', 0, 0, 0}));
}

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

// Hex data reads as if its lines, trimmed and without their '\', were one text split at its
// commas: what a byte is does not depend on where the lines break.
TEST_P(RegTextReaderHex, ReadsTheLinesAsOneText) {
    const auto ops =
        parsed("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\T]\n\"b\"=" +
               GetParam().lines + "\n\"after\"=dword:1\n");
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[1].data, GetParam().data);
    EXPECT_EQ(ops[2].valueName, "after");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegTextReaderHex,
    testing::Values(HexLayout{"DigitsRunOnToTheNextLine", "hex:0\\\n  1,02", {0x01, 0x02}},
                    HexLayout{"BlanksAroundBytes", "hex: 01 , 2 ,\\\n  03", {1, 2, 3}},
                    HexLayout{"BlankContinuationLine", "hex:01,\\\n\\\n  02", {1, 2}},
                    HexLayout{"CommaAtTheEndOfTheLastLine", "hex:01,\\\n  02,", {1, 2}},
                    HexLayout{"OnlyContinuations", "hex:\\\n  \\\n", {}},
                    HexLayout{"SingleDigits", "hex:1,a,F", {0x01, 0x0A, 0x0F}}),
    [](const testing::TestParamInfo<HexLayout>& param) { return param.param.name; });

// A text decoded once reads as the bytes it came from, in every encoding the reader takes.
TEST(RegTextReader, DecodedOnceReadsAsTheBytesItCameFrom) {
    const std::string body =
        "[HKEY_CURRENT_USER\\Software\\Lyrano\\Donn\xC3\xA9"
        "es\\\xE6\x97\xA5\xE6\x9C\xAC]\r\n"
        "\"Cl\xC3\xA9\"=\"\xE6\x97\xA5\xE6\x9C\xAC\"\r\n"
        "\"b\"=hex(1):41,e9\r\n";
    auto utf16 = [](std::string_view utf8, bool bigEndian) {
        std::vector<std::uint8_t> le;
        for (std::size_t pos = 0; pos < utf8.size();) {
            appendUtf16Le(*nextUtf8(utf8, &pos), &le);
        }
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (std::size_t i = 0; i < le.size(); i += 2) {
            bytes += static_cast<char>(le[bigEndian ? i + 1 : i]);
            bytes += static_cast<char>(le[bigEndian ? i : i + 1]);
        }
        return bytes;
    };
    const std::string unicode = "Windows Registry Editor Version 5.00\r\n" + body;
    const std::vector<std::string> texts = {
        unicode,
        "\xEF\xBB\xBF" + unicode,
        utf16(unicode, false),
        utf16(unicode, true),
        utf16(unicode, false).substr(2),
        "REGEDIT4\r\n[HKCU\\Software\\T]\r\n\"Caf\xE9\"=hex(1):41,e9\r\n",
        // Starting with U+FEFF after its mark, a text is no registry file, decoded or not.
        utf16("\xEF\xBB\xBF" + unicode, false),
        utf16(unicode, false) + std::string("\0\xD8", 2),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        const RegParseResult raw = parseRegText(text);
        std::string decoded = text;
        if (const std::optional<RegTextError> error = decodeRegText(&decoded)) {
            ASSERT_TRUE(raw.error);
            EXPECT_EQ(error->line, raw.error->line);
            EXPECT_EQ(error->message, raw.error->message);
            EXPECT_EQ(decoded, text);
            continue;
        }
        EXPECT_TRUE(isUtf8(decoded));
        const RegParseResult again = parseRegText(decoded);
        EXPECT_EQ(again.operations, raw.operations);
        EXPECT_EQ(again.error.has_value(), raw.error.has_value());
        if (again.error && raw.error) {
            EXPECT_EQ(again.error->line, raw.error->line);
            EXPECT_EQ(again.error->message, raw.error->message);
        }
    }
}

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
        LoneData{"EmptyBinary", "hex:", kRegBinary, {}, ""},
        LoneData{"Delete",
                 "-",
                 0,
                 {},
                 "unknown value data \"-\": expected \"text\", dword:, hex:, hex(N): or -"},
        LoneData{"Continued", "hex:01,\\", 0, {}, "hex data continues past the end of the text"},
        LoneData{"TwoLines", "dword:1\ndword:2", 0, {}, "value data must be one line"},
        LoneData{"Unquoted",
                 "text",
                 0,
                 {},
                 "unknown value data \"text\": expected \"text\", dword:, hex:, hex(N): or -"}),
    [](const testing::TestParamInfo<LoneData>& param) { return param.param.name; });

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
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->line, GetParam().line);
    EXPECT_EQ(result.error->message, GetParam().message);
    EXPECT_TRUE(result.operations.empty());
}

const std::string kHead =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\T]\n";

INSTANTIATE_TEST_SUITE_P(
    Table, RegTextReaderRefusal,
    testing::Values(
        Refusal{"BadHeader", "Windows Registry Editor Version 4.00\n", 1,
                "not a registry file: the first line must be \"Windows Registry Editor Version "
                "5.00\" or \"REGEDIT4\""},
        Refusal{"EmptyText", "", 1,
                "not a registry file: the first line must be \"Windows Registry Editor Version "
                "5.00\" or \"REGEDIT4\""},
        Refusal{"UnterminatedString", kHead + "\"ok\"=\"fine\"\n\"s\"=\"abc\n", 5,
                "unterminated quoted text: the closing '\"' is missing"},
        Refusal{"UnterminatedName", kHead + "\"s=dword:1\n", 4,
                "unterminated quoted text: the closing '\"' is missing"},
        Refusal{"DwordNineDigits", kHead + "\n\n\"d\"=dword:123456789\n", 6,
                "dword value needs at most 8 hex digits"},
        Refusal{"DwordNotHex", kHead + "\"d\"=dword:12g\n", 4,
                "dword value needs 1 to 8 hex digits"},
        Refusal{"BadHexByte", kHead + "\"b\"=hex:01,zz\n", 4,
                "bad byte \"zz\" in hex data: a byte is 1 or 2 hex digits"},
        Refusal{"BadHexOnContinuationLine", kHead + "\"b\"=hex:01,02,\\\n  03,100\n", 5,
                "bad byte \"100\" in hex data: a byte is 1 or 2 hex digits"},
        Refusal{"HexRunsOffTheEnd", kHead + "\"b\"=hex:01,\\\n", 4,
                "hex data continues past the end of the text"},
        Refusal{"BadByteThenRunsOffTheEnd", kHead + "\"b\"=hex:zz,\\\n", 4,
                "hex data continues past the end of the text"},
        Refusal{"HexStartsWithAComma", kHead + "\"b\"=hex:,01\n", 4,
                "empty byte in hex data (two commas in a row)"},
        Refusal{"TwoCommasAcrossLines", kHead + "\"b\"=hex:01,\\\n  \\\n  ,02\n", 6,
                "empty byte in hex data (two commas in a row)"},
        Refusal{"BadByteRunsOnToTheNextLine", kHead + "\"b\"=hex:01,1\\\n  23\n", 4,
                "bad byte \"123\" in hex data: a byte is 1 or 2 hex digits"},
        Refusal{"LongBadByteIsCut",
                kHead + "\"b\"=hex:01,\xE6\x97\xA5" + std::string(100, 'a') + "   b \n", 4,
                "bad byte \"\xE6\x97\xA5" + std::string(15, 'a') +
                    "…\" in hex data: a byte is 1 or 2 hex digits"},
        Refusal{
            "BlanksInsideAByte", kHead + "\"b\"=hex:01,a" + std::string(90, ' ') + "b\n", 4,
            "bad byte \"a" + std::string(15, ' ') + "…\" in hex data: a byte is 1 or 2 hex digits"},
        Refusal{"BadHexType", kHead + "\"b\"=hex(z):01\n", 4,
                "bad type in hex(N): N is 1 to 8 hex digits"},
        Refusal{"KeyOutsideCurrentUser", kHead + "[HKEY_LOCAL_MACHINE\\Software\\T]\n", 4,
                "key outside HKEY_CURRENT_USER: the hive holds only the current user's keys"},
        Refusal{"KeyWithoutRoot", kHead + "[Software\\T]\n", 4,
                "key path must start with HKEY_CURRENT_USER"},
        Refusal{"EmptyKeyName", kHead + "[HKEY_CURRENT_USER\\Software\\\\T]\n", 4,
                "empty key name in the path (two backslashes in a row)"},
        Refusal{"KeyNameTooLong", kHead + "[HKCU\\" + std::string(256, 'k') + "]\n", 4,
                "key name longer than 255 characters"},
        Refusal{"UnclosedKey", kHead + "[HKEY_CURRENT_USER\\Software\n", 4,
                "a key line must end with ']'"},
        Refusal{"DeletingTheRoot", kHead + "[-HKEY_CURRENT_USER]\n", 4,
                "HKEY_CURRENT_USER itself cannot be deleted"},
        Refusal{"JunkLine", kHead + "Width=3\n", 4,
                "unexpected text \"Width=3\": expected [KEY], \"name\"=value, @=value or a ; "
                "comment"},
        Refusal{"ValueBeforeAnyKey", "REGEDIT4\n\"a\"=dword:1\n", 2,
                "value line before any [KEY] line"},
        Refusal{"ValueUnderDeletion", kHead + "[-HKCU\\Software\\T]\n\"a\"=-\n", 5,
                "value line under a key deletion [-KEY]"},
        Refusal{"UnknownEscape", kHead + "\"a\"=\"C:\\Temp\"\n", 4,
                "a backslash in quoted text must be followed by \\, \", n, r or 0"},
        Refusal{"ControlBytesInJunk", kHead + "\x1b]0;owned\x07\x1b[2J rest of a long line\n", 4,
                "unexpected text \"\\x1b]0;owned\\x07…\": expected [KEY], \"name\"=value, "
                "@=value or a ; comment"},
        Refusal{"TextAfterString", kHead + "\"a\"=\"x\" y\n", 4,
                "unexpected text after the closing quote"},
        Refusal{"MissingEquals", kHead + "@ \"x\"\n", 4, "expected '=' after the value name"},
        Refusal{"UnknownData", kHead + "\"a\"=word:1\n", 4,
                "unknown value data \"word:1\": expected \"text\", dword:, hex:, hex(N): or -"},
        Refusal{"InvalidUtf8", kHead + "\"a\"=\"\xC3\"\n", 4, "text is not valid UTF-8"},
        Refusal{"LoneSurrogate",
                std::string("\xFF\xFE"
                            "R\0\n\0\x00\xD8",
                            8),
                2, "text is not valid UTF-16"},
        Refusal{"NulCharacter", kHead + std::string("\"a\"=\"\0\"\n", 7), 4,
                "NUL character in the text"}),
    [](const testing::TestParamInfo<Refusal>& param) { return param.param.name; });

}  // namespace
}  // namespace lreset
