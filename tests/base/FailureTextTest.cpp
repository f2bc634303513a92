// SPDX-License-Identifier: MIT
// The full stop that the failure display adds to a message: after letters, digits, '?', ':'
// and anything else that sorts above '.', never after punctuation, blanks or line breaks.
#include <gtest/gtest.h>

#include <string>

#include "FailureText.h"

namespace lreset {
namespace {

struct Case {
    const char* name;
    std::string message;
    std::string shown;
};

class FailureTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(FailureTextTest, AddsAFullStopOnlyAfterWhatSortsAboveIt) {
    EXPECT_EQ(failureText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, FailureTextTest,
    ::testing::Values(Case{"empty", "", ""}, Case{"letter", "Boom", "Boom."},
                      Case{"digit", "Error 5", "Error 5."}, Case{"questionMark", "Why?", "Why?."},
                      Case{"colon", "Key:", "Key:."}, Case{"slashJustAbove", "a/", "a/."},
                      Case{"backslash", "\\Software\\Lyrano\\Lyro", "\\Software\\Lyrano\\Lyro."},
                      Case{"accentedLetter", "clé", "clé."}, Case{"euroSign", "5 €", "5 €."},
                      Case{"fullStop", "Done.", "Done."}, Case{"exclamation", "Stop!", "Stop!"},
                      Case{"comma", "a,", "a,"}, Case{"hyphen", "a-", "a-"},
                      Case{"bracket", "(a)", "(a)"}, Case{"doubleQuote", "\"a\"", "\"a\""},
                      Case{"singleQuote", "'a'", "'a'"}, Case{"blank", "a ", "a "},
                      Case{"lineBreak", "a\r\n", "a\r\n"}, Case{"onlyAFullStop", ".", "."}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace lreset
