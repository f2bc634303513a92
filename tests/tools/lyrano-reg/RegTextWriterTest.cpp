// SPDX-License-Identifier: MIT
// How single values are written as .reg text, and regedit's own encoding of a whole text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hive.h"
#include "RegTextWriter.h"
#include "TestBytes.h"

namespace lreset {
namespace {

using regtest::Bytes;
using regtest::sequence;

// One table case: `name` labels it in test listings and names the generated test, `value` goes to
// formatRegValue, and `text` is the exact result expected, with no line ending after it.
struct Line {
    const char* name;
    HiveValue value;
    std::string text;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Line& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state of its own; each instantiated case reaches the test through GetParam().
class RegTextWriterLine : public testing::TestWithParam<Line> {};

TEST_P(RegTextWriterLine, WritesTheValueAsRegeditDoes) {
    EXPECT_EQ(formatRegValue(GetParam().value), GetParam().text);
}

// Traced cases: the Dword bytes 2f,02,00,00 are read low byte first as 0x22f and printed as eight
// hex digits. In LongBinary, the first line is the 10 characters of "Bin"=hex: plus 23 bytes of
// three characters each, 79 in all, followed by the backslash. Each later line is two spaces and
// 25 bytes, so 23 + 25 + 12 makes the 60 bytes. With exactly 23 bytes the last byte has no comma,
// so no break follows it.
INSTANTIATE_TEST_SUITE_P(
    Table, RegTextWriterLine,
    testing::Values(
        Line{"Dword", {"Width", kRegDword, {0x2f, 0x02, 0, 0}}, "\"Width\"=dword:0000022f"},
        Line{"StringWithEscapes",
             {"Pa\"th", kRegSz, {'C', 0, ':', 0, '\\', 0, '"', 0, 0, 0}},
             "\"Pa\\\"th\"=\"C:\\\\\\\"\""},
        Line{"DefaultValue", {"", kRegSz, {0, 0}}, "@=\"\""},
        Line{"NameWithLineBreaks",
             {"a\r\nb", kRegDword, {1, 0, 0, 0}},
             "\"a\\r\\nb\"=dword:00000001"},
        Line{"NonAsciiString",
             {"N", kRegSz, {0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
             "\"N\"=\"\xC3\xA9\xF0\x9F\x98\x80\""},
        // REG_SZ that "text" cannot give back byte for byte is written in hex.
        Line{"StringWithoutTerminator", {"S", kRegSz, {'a', 0}}, "\"S\"=hex(1):61,00"},
        Line{"StringWithLineBreak",
             {"S", kRegSz, {'a', 0, '\n', 0, 0, 0}},
             "\"S\"=hex(1):61,00,0a,00,00,00"},
        Line{"StringWithInnerNul",
             {"S", kRegSz, {'a', 0, 0, 0, 'b', 0, 0, 0}},
             "\"S\"=hex(1):61,00,00,00,62,00,00,00"},
        Line{"EmptyString", {"S", kRegSz, {}}, "\"S\"=hex(1):"},
        Line{"ShortDword", {"D", kRegDword, {1, 2}}, "\"D\"=hex(4):01,02"},
        Line{"Binary", {"B", kRegBinary, {0x00, 0xab, 0xff}}, "\"B\"=hex:00,ab,ff"},
        Line{"EmptyBinary", {"B", kRegBinary, {}}, "\"B\"=hex:"},
        Line{"ExpandString", {"E", kRegExpandSz, {'%', 0, 0, 0}}, "\"E\"=hex(2):25,00,00,00"},
        Line{"Qword",
             {"Q", kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}},
             "\"Q\"=hex(b):01,02,03,04,05,06,07,08"},
        Line{"None", {"Z", kRegNone, {}}, "\"Z\"=hex(0):"},
        Line{"LargeType", {"X", 0x12345, {7}}, "\"X\"=hex(12345):07"},
        // Wrapped once a line reaches past column 76: 80 columns at most on the first line,
        // 25 bytes on each following one.
        Line{"LongBinary",
             {"Bin", kRegBinary, sequence(60)},
             "\"Bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\n"
             "  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,\\\n"
             "  30,31,32,33,34,35,36,37,38,39,3a,3b"},
        Line{"WrapEndsWithoutDanglingBreak",
             {"Bin", kRegBinary, sequence(23)},
             "\"Bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16"},
        Line{"VeryLongName",
             {std::string(80, 'n'), kRegBinary, {1, 2}},
             "\"" + std::string(80, 'n') + "\"=hex:01,\\\n  02"}),
    [](const testing::TestParamInfo<Line>& param) { return param.param.name; });

// The 14 expected bytes are the FF FE mark, then A, CR, LF, é, CR, LF as two bytes each, low byte
// first. é (UTF-8 C3 A9) becomes the single unit 00E9. The explicit length keeps the zero bytes,
// which would otherwise end the C string.
TEST(RegTextWriter, RegeditBytesAreUtf16WithMarkAndCrLf) {
    const std::string bytes = regeditBytes("A\n\xC3\xA9\n");
    EXPECT_EQ(bytes, std::string("\xFF\xFE"
                                 "A\0\r\0\n\0\xE9\0\r\0\n\0",
                                 14));
}

}  // namespace
}  // namespace lreset
