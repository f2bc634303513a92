// The command line run in-process: argument errors, and how reset asks for confirmation.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "LyranoReg.h"
#include "ResetProcedure.h"
#include "TempFolder.h"
#include "TerminalPrompt.h"

namespace lreset {
namespace {

class LyranoRegRun : public ::testing::Test {
  protected:
    struct Result {
        int status;
        std::string out;
        std::string err;
    };

    Result run(std::vector<std::string> args, std::string input = "", bool terminal = false) {
        args.insert(args.begin(), {"--hive", (dir_.path() / "hkcu.sqlite").string()});
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        ToolStreams io{in, out, err, terminal};
        const int status = runLyranoReg(args, io);
        return {status, out.str(), err.str()};
    }

    lreset::testing::TempFolder dir_;
};

const std::string kFiveLines =
    "Lyro recreated ... done\nLdir/Dir recreated ... done\nLyro init done\n"
    "Ldir\\SizePos reinit done\nAll done\n";

struct Confirmation {
    const char* name;
    std::string typed;
    bool terminal;
    bool yes;
    bool goesOn;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Confirmation& c, std::ostream* os) {
    *os << c.name;
}

class LyranoRegReset : public LyranoRegRun, public ::testing::WithParamInterface<Confirmation> {};

TEST_P(LyranoRegReset, GoesOnOnlyWhenConfirmed) {
    const Confirmation& c = GetParam();
    std::vector<std::string> args = {"reset"};
    if (c.yes) {
        args.push_back("--yes");
    }
    const Result result = run(args, c.typed, c.terminal);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.goesOn ? kFiveLines : "");
    const bool asked = c.terminal && !c.yes;
    EXPECT_EQ(result.err.find(std::string(kResetWarningText)) != std::string::npos, asked);
    EXPECT_EQ(result.err.find(std::string(kResetWarningCaption)) != std::string::npos, asked);
    EXPECT_EQ(result.err.find("not confirmed") != std::string::npos, !c.goesOn);
    // Nothing was created unless the reset went on.
    EXPECT_EQ(run({"export", "\\Software\\Lyrano"}).status, c.goesOn ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LyranoRegReset,
    ::testing::Values(Confirmation{"Ok", "ok\n", true, false, true},
                      Confirmation{"YesInCapitals", "  YES \r\n", true, false, true},
                      Confirmation{"O", "o\n", true, false, true},
                      Confirmation{"Y", "y\n", true, false, true},
                      Confirmation{"No", "no\n", true, false, false},
                      Confirmation{"Okay", "okay\n", true, false, false},
                      Confirmation{"EmptyLine", "\n", true, false, false},
                      Confirmation{"EndOfInput", "", true, false, false},
                      Confirmation{"NoTerminal", "yes\n", false, false, false},
                      Confirmation{"YesFlag", "", false, true, true},
                      Confirmation{"YesFlagOnTerminal", "no\n", true, true, true}),
    [](const ::testing::TestParamInfo<Confirmation>& param) { return param.param.name; });

struct Misuse {
    const char* name;
    std::vector<std::string> args;
    std::string err;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Misuse& c, std::ostream* os) {
    *os << c.name;
}

class LyranoRegMisuse : public LyranoRegRun, public ::testing::WithParamInterface<Misuse> {};

TEST_P(LyranoRegMisuse, FailsWithOneLine) {
    const Result result = run(GetParam().args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "lyrano-reg: " + GetParam().err + "\n");
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, LyranoRegMisuse,
    ::testing::Values(
        Misuse{"NoCommand", {}, "no command given (see lyrano-reg --help)"},
        Misuse{
            "UnknownCommand", {"frobnicate"}, "unknown command frobnicate (see lyrano-reg --help)"},
        Misuse{"UnknownOption",
               {"check", "--force"},
               "unknown option --force (see lyrano-reg --help)"},
        Misuse{"MissingOperand",
               {"restrict"},
               "wrong number of arguments for restrict (see lyrano-reg --help)"},
        Misuse{"ExtraOperand",
               {"check", "\\Software"},
               "wrong number of arguments for check (see lyrano-reg --help)"},
        Misuse{"YesOutsideReset", {"check", "--yes"}, "--yes applies to reset only"},
        Misuse{"Utf16OutsideExport", {"check", "--utf16"}, "--utf16 applies to export only"},
        Misuse{"KeyOfAnotherRoot",
               {"export", "HKLM\\Software"},
               "HKLM\\Software: key outside HKEY_CURRENT_USER: the hive holds only the current "
               "user's keys"},
        Misuse{"KeyWithoutRoot",
               {"grant", "Software\\Lyrano"},
               "Software\\Lyrano: key path must start with \\ or HKEY_CURRENT_USER"},
        Misuse{"RootRights",
               {"restrict", "\\"},
               "the rights of HKEY_CURRENT_USER itself cannot change"},
        Misuse{"MissingKeyRights",
               {"restrict", "\\Software\\Nothing"},
               "key \\Software\\Nothing not found"},
        Misuse{"MissingImportFile",
               {"import", "/nonexistent/lyrano.reg"},
               "/nonexistent/lyrano.reg: cannot be opened"}),
    [](const ::testing::TestParamInfo<Misuse>& param) { return param.param.name; });

TEST_F(LyranoRegRun, HelpShowsUsageAndSucceeds) {
    const Result result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, std::string(kLyranoRegUsage));
    EXPECT_EQ(result.err, "");
}

TEST_F(LyranoRegRun, ImportReadsStandardInputAndKeyFormsAgree) {
    const std::string text =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\T]\n"
        "\"v\"=dword:00000001\n\n";
    ASSERT_EQ(run({"import", "-"}, text).status, 0);
    for (const char* key :
         {"\\Software\\T", "HKEY_CURRENT_USER\\Software\\T\\", "hkcu\\software\\t"}) {
        const Result result = run({"export", key});
        EXPECT_EQ(result.status, 0) << key;
        EXPECT_EQ(result.out, text) << key;
    }
}

TEST(TerminalPrompt, ShowsCaptionThenTextThenTheQuestion) {
    std::istringstream in("ok\n");
    std::ostringstream out;
    TerminalPrompt prompt(in, out, TerminalPrompt::Mode::kAsk);
    EXPECT_EQ(prompt.ask("Text", "Caption", kMbOkCancel), kIdOk);
    EXPECT_EQ(out.str(), "Caption\nText\nOK or Cancel? [ok/Cancel] ");
    EXPECT_TRUE(prompt.confirmed());
}

}  // namespace
}  // namespace lreset
