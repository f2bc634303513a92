// SPDX-License-Identifier: MIT
// How outside text appears in the tool's messages: nothing a terminal would obey, one line,
// and not much of it.
#include <gtest/gtest.h>

#include <string>

#include "ShownText.h"

namespace lreset {
namespace {

struct Shown {
    const char* name;
    std::string text;
    std::size_t limit;
    std::string shown;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Shown& c, std::ostream* os) {
    *os << c.name;
}

class ShownTextCase : public testing::TestWithParam<Shown> {};

TEST_P(ShownTextCase, EscapesControlsAndCutsLongText) {
    EXPECT_EQ(shownText(GetParam().text, GetParam().limit), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShownTextCase,
    testing::Values(
        Shown{"PlainPathUnchanged", "\\Software\\Lyrano\\Caf\xC3\xA9", 100,
              "\\Software\\Lyrano\\Caf\xC3\xA9"},
        Shown{"TerminalEscape", "a\x1b[2Jb\x07", 100, "a\\x1b[2Jb\\x07"},
        Shown{"LineBreaksAndTab", "one\r\ntwo\tthree", 100, "one\\r\\ntwo\\tthree"},
        Shown{"NulAndDelete", std::string("a\0b\x7f", 4), 100, "a\\0b\\x7f"},
        Shown{"C1Control",
              "x\xC2\x9B"
              "31m",
              100, "x\\u009b31m"},
        Shown{"NotUtf8", "ab\xFF\xC3", 100, "ab\\xff\\xc3"},
        Shown{"ExactlyAtTheLimit", std::string(100, 'k'), 100, std::string(100, 'k')},
        Shown{"CutAfterTheLimit", std::string(120000, 'k'), 100, std::string(100, 'k') + "…"},
        Shown{"CutCountsCharactersNotBytes", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9…"},
        Shown{"EscapeNeverSplit", "abc\x1b", 5, "abc…"}),
    [](const testing::TestParamInfo<Shown>& param) { return param.param.name; });

}  // namespace
}  // namespace lreset
