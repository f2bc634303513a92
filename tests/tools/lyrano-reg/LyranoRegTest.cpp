// SPDX-License-Identifier: MIT
// The command line run in-process, as a table: each command against its exit status, what it
// prints on each stream and what the hive holds afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "ExpectedLog.h"
#include "InProcessRun.h"
#include "LyranoReg.h"
#include "ReadOnlyMedium.h"
#include "ResetProcedure.h"
#include "TempFolder.h"
#include "TerminalPrompt.h"
#include "UnprivilegedRerun.h"

namespace lreset {
namespace {

// Words in a case's arguments that stand for paths in the test's own folder.
constexpr std::string_view kDirWord = "DIR";      // the folder itself
constexpr std::string_view kHiveWord = "HIVE";    // DIR/hkcu.sqlite, the hive of every case
constexpr std::string_view kFileWord = "FILE";    // DIR/out.reg
constexpr std::string_view kSetupWord = "SETUP";  // DIR/setup.reg, the case's starting hive

// Every export starts with this header line and a blank line, so each expected hive below is built
// by putting it in front of the key sections.
const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";

// The hive most cases start from, as .reg text and as the whole hive exports it.
const std::string kFixture = kHeader +
                             "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro]\n"
                             "\"Width\"=dword:0000022f\n"
                             "\"Name\"=\"Caf\xC3\xA9\"\n\n"
                             "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro\\Recent]\n"
                             "@=\"a.txt\"\n\n";
// Export also writes the ancestor keys Software and Lyrano as empty sections, though the imported
// text never names them. So the expected text is the header, those two sections, and then the
// fixture's body with its header cut off.
const std::string kFixtureExport = kHeader +
                                   "[HKEY_CURRENT_USER\\Software]\n\n"
                                   "[HKEY_CURRENT_USER\\Software\\Lyrano]\n\n" +
                                   kFixture.substr(kHeader.size());
// Exporting one key gives the header and that key's own section only, with no ancestor sections.
const std::string kRecentExport =
    kHeader + "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro\\Recent]\n@=\"a.txt\"\n\n";

// The standard output of a reset in which every stage ran, printed from the expected log so it
// follows the log's stages.
const std::string kResetLines = testing::printed(testing::expectedLog());
// The hive a reset leaves when it starts with no hive at all: the Ldir keys and Lyro, created with
// these values, plus the empty ancestor sections that export always writes.
const std::string kAfterResetOfNothing =
    kHeader +
    "[HKEY_CURRENT_USER\\Software]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\Dir]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\SizePos]\n"
    "\"Top\"=dword:00000000\n\"Left\"=dword:00000000\n\"Width\"=dword:00000280\n"
    "\"Height\"=dword:000001e0\n\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro]\n"
    "\"Top\"=dword:00000000\n\"Left\"=dword:00000000\n\"Width\"=dword:0000022f\n"
    "\"Height\"=dword:0000016c\n\"pTop\"=dword:00000000\n\"pLeft\"=dword:00000000\n"
    "\"pWidth\"=dword:000002f8\n\"pHeight\"=dword:00000203\n\n";

// What is left in the test's folder when a case ends.
enum class After {
    // Checked with is_empty after out.reg has been removed. The check fails on anything left
    // behind, including a hive file made by a failing command.
    kNothing,    // the folder is empty: no hive, no file, no folder was made
    // Compared against the export taken after setup. A case with no setup has an empty `before`,
    // and exported() expects export to succeed, so such cases use kNothing or kHive instead.
    kUnchanged,  // the hive exports as it did before the command
    kHive,       // the hive exports as `hive` says
};

// One row of the table. Rows are written with positional aggregate initialisation, so the field
// order here is the order of every Case{...} below; moving a field silently re-pairs the values.
struct Case {
    const char* name;
    // If any steps are given, setup.reg is first written with kFixture, and it is removed once the
    // steps have run. Each step's words are expanded like `args`.
    std::vector<std::vector<std::string>> setup;  // commands run first, each must succeed
    // The command line without the program name. DIR, HIVE, FILE and SETUP are expanded, and
    // `--hive HIVE` is put in front unless the case names its own hive.
    std::vector<std::string> args;
    // The exit status the in-process run must return.
    int status;
    // `out` and `err` are also expanded, so expected messages can name paths in the test's folder.
    std::string out;
    std::string err;
    // The default needs a hive both before and after the command, so cases without setup must set
    // this.
    After after = After::kUnchanged;
    std::string hive = "";                 // for After::kHive
    // When set, DIR/out.reg is compared byte for byte, then removed before the `after` check, so
    // kNothing still sees an empty folder.
    std::optional<std::string> file = {};  // what DIR/out.reg must hold
    std::string input = "";                // standard input
    // With false, a prompt must not be shown, and answers given on standard input are ignored.
    bool terminal = false;                 // whether standard input is a terminal
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The usual start: the fixture imported.
const std::vector<std::vector<std::string>> kFromFixture = {{"import", std::string(kSetupWord)}};

// `text` (ASCII) as regedit writes files: UTF-16 LE after a byte-order mark, CR LF.
std::string regedit(std::string_view text) {
    // FF FE is the UTF-16 little-endian byte-order mark.
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        // A CR unit goes before each LF. The string needs an explicit length of 2, because the
        // literal would otherwise stop at its NUL.
        if (c == '\n') {
            bytes += std::string("\r\0", 2);
        }
        // Each ASCII byte is followed by a zero high byte. For example, "a\n" becomes FF FE 61 00
        // 0D 00 0A 00.
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// Runs one Case. Each test gets a fresh fixture and so a fresh TempFolder, which keeps one case's
// hive and files from being seen by the next.
class LyranoRegCommand : public ::testing::TestWithParam<Case> {
  protected:
    using Result = regtest::RunResult;

    // Replaces every occurrence of the four words with the matching path in this test's folder.
    std::string expand(std::string text) const {
        // After each replacement, the search resumes just past the inserted path, so text inside
        // that path is not rescanned for the same word.
        const auto replace = [&text](std::string_view word, const std::filesystem::path& path) {
            for (std::size_t at = text.find(word); at != std::string::npos;
                 at = text.find(word, at)) {
                text.replace(at, word.size(), path.string());
                at += path.string().size();
            }
        };
        // HIVE, FILE and SETUP are replaced before DIR.
        replace(kHiveWord, hive());
        replace(kFileWord, dir_.path() / "out.reg");
        replace(kSetupWord, dir_.path() / "setup.reg");
        replace(kDirWord, dir_.path());
        return text;
    }

    // Every case's default hive lives inside the temp folder, so it goes away with the folder.
    std::filesystem::path hive() const { return dir_.path() / "hkcu.sqlite"; }

    // Expands each argument, then adds `--hive <hive()>` in front unless an argument is exactly
    // "--hive". Cases that name a hive elsewhere, such as DIR/no/h.sqlite, keep their own.
    Result run(std::vector<std::string> args, const std::string& input = "",
               bool terminal = false) const {
        for (std::string& arg : args) {
            arg = expand(arg);
        }
        if (std::find(args.begin(), args.end(), "--hive") == args.end()) {
            args.insert(args.begin(), {"--hive", hive().string()});
        }
        // Runs the tool in this process and gives back its status and the two streams as strings.
        return regtest::runInProcess(args, input, terminal);
    }

    // The whole hive as export writes it.
    std::string exported() const {
        // Exports the whole hive, with no key argument. The EXPECT records a failed export but
        // still returns its output, so the comparison that follows also reports.
        const Result result = run({"export"});
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    // Opened in binary mode, so UTF-16 bytes, CR and NUL come back untouched. A file that cannot
    // be opened reads as an empty string.
    static std::string slurp(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    lreset::testing::TempFolder dir_;
};

// Writes the fixture file, runs the setup, snapshots the hive, runs the case's command, then
// checks the status, both streams, the optional file and what the folder holds afterwards.
TEST_P(LyranoRegCommand, GivesItsStatusOutputAndHive) {
    const Case& c = GetParam();
    // The temporary ofstream is destroyed at the end of this statement, so setup.reg is flushed
    // and closed before any step imports it.
    if (!c.setup.empty()) {
        std::ofstream(dir_.path() / "setup.reg", std::ios::binary) << kFixture;
    }
    // ASSERT stops the case at the first failing step, because the results after it would mean
    // nothing.
    for (const auto& step : c.setup) {
        const Result done = run(step);
        ASSERT_EQ(done.status, 0) << done.err;
    }
    // Removed so that the file does not count as something left in the folder. Removing a file
    // that was never written is not an error.
    std::filesystem::remove(dir_.path() / "setup.reg");
    // Taken after setup and before the command, for After::kUnchanged.
    const std::string before = c.setup.empty() ? "" : exported();

    const Result result = run(c.args, c.input, c.terminal);
    EXPECT_EQ(result.status, c.status);
    // Expected text is expanded the same way as the arguments, so paths in messages match this
    // run's folder.
    EXPECT_EQ(result.out, expand(c.out));
    EXPECT_EQ(result.err, expand(c.err));
    // Removed after its check so that kNothing can still demand an empty folder.
    if (c.file) {
        EXPECT_EQ(slurp(dir_.path() / "out.reg"), *c.file);
        std::filesystem::remove(dir_.path() / "out.reg");
    }
    switch (c.after) {
        case After::kNothing:
            // The streamed message is only built when the check fails. The folder is then
            // non-empty, so dereferencing the iterator names its first entry.
            EXPECT_TRUE(std::filesystem::is_empty(dir_.path()))
                << std::filesystem::directory_iterator(dir_.path())->path();
            break;
        case After::kUnchanged:
            // A fresh export after the command must equal the snapshot taken before it.
            EXPECT_EQ(exported(), before);
            break;
        case After::kHive:
            // The export must match the case's own expected hive text.
            EXPECT_EQ(exported(), c.hive);
            break;
    }
}

// Appended after "deletion" or "reset", giving the message for a command that would need a prompt
// while standard input is no terminal.
const std::string kNotConfirmed =
    " not confirmed, nothing was changed (no terminal to ask on: use --yes)\n";
// The question `delete` writes on standard error: the caption, then the text naming the key, then
// the OK/Cancel question with no final newline.
const std::string kDeleteQuestion =
    "lyrano-reg\nDelete \\Software\\Lyrano\\Lyro with every key and value below it?\n"
    "OK or Cancel? [ok/Cancel] ";
// Built from the same warning caption and text that the reset prompt uses, so the test follows any
// change to their wording.
const std::string kResetQuestion = std::string(kResetWarningCaption) + "\n" +
                                   std::string(kResetWarningText) + "\nOK or Cancel? [ok/Cancel] ";

// Each suite names its tests after Case::name through the lambda. Names must therefore be unique
// within a suite and contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Version, LyranoRegCommand,
                         ::testing::Values(Case{"PrintsTheProjectsVersion",
                                                {},
                                                {"--version"},
                                                0,
                                                "lyrano-reg " LRESET_VERSION "\n",
                                                "",
                                                After::kNothing}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             // The name becomes part of the test's full name in listings and
                             // filters.
                             return param.param.name;
                         });

// Key paths match without regard to case and may start with HKCU or \. A file operand gets
// regedit's UTF-16 form unless --utf8 is given. Standard output and "-" get UTF-8 unless --utf16
// is given. A lone operand such as FILE or DIR/no/x.reg is taken as the file, and the whole hive
// is exported.
INSTANTIATE_TEST_SUITE_P(
    Export, LyranoRegCommand,
    ::testing::Values(
        Case{"WholeHiveAsUtf8ToStandardOutput", kFromFixture, {"export"}, 0, kFixtureExport, ""},
        Case{"OneKey",
             kFromFixture,
             {"export", "HKCU\\software\\lyrano\\lyro\\recent"},
             0,
             kRecentExport,
             ""},
        Case{"KeyToFileAsRegeditWritesIt",
             kFromFixture,
             {"export", "\\Software\\Lyrano\\Lyro\\Recent", "FILE"},
             0,
             "",
             "",
             After::kUnchanged,
             "",
             regedit(kRecentExport)},
        Case{"LoneFileOperandGetsTheWholeHive",
             kFromFixture,
             {"export", "--utf8", "FILE"},
             0,
             "",
             "",
             After::kUnchanged,
             "",
             kFixtureExport},
        Case{"Utf16ToStandardOutputOnRequest",
             kFromFixture,
             {"export", "--utf16", "\\Software\\Lyrano\\Lyro\\Recent"},
             0,
             regedit(kRecentExport),
             ""},
        Case{"DashIsStandardOutput",
             kFromFixture,
             {"export", "\\Software\\Lyrano\\Lyro\\Recent", "-"},
             0,
             kRecentExport,
             ""},
        Case{"BothEncodingsRefused",
             kFromFixture,
             {"export", "--utf8", "--utf16"},
             1,
             "",
             "lyrano-reg: --utf16 excludes --utf8 (see lyrano-reg --help)\n"},
        Case{"MissingKey",
             kFromFixture,
             {"export", "\\Software\\Nothing", "FILE"},
             1,
             "",
             "lyrano-reg: no key \\Software\\Nothing\n"},
        Case{"FileInMissingFolder",
             kFromFixture,
             {"export", "DIR/no/x.reg"},
             1,
             "",
             "lyrano-reg: cannot create DIR/no/x.reg: No such file or directory\n"},
        Case{"MissingHiveCreatesNothing",
             {},
             {"export", "\\Software", "FILE"},
             1,
             "",
             "lyrano-reg: no settings hive at HIVE\n",
             After::kNothing},
        Case{"NamedHiveInMissingFolderCreatesNothing",
             {},
             {"--hive", "DIR/no/h.sqlite", "export"},
             1,
             "",
             "lyrano-reg: no settings hive at DIR/no/h.sqlite\n",
             After::kNothing}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

// Importing from "-" reads the case's `input`. A text with any line Windows would skip is refused
// whole, leaving the hive unchanged or never created. The control bytes of a rejected line are
// shown escaped and shortened with an ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Import, LyranoRegCommand,
    ::testing::Values(Case{"FromStandardInputCreatesTheHive",
                           {},
                           {"import", "-"},
                           0,
                           "",
                           "",
                           After::kHive,
                           kFixtureExport,
                           std::nullopt,
                           kFixture},
                      Case{"MissingFileWithTheSystemsReason",
                           kFromFixture,
                           {"import", "DIR/none.reg"},
                           1,
                           "",
                           "lyrano-reg: cannot open DIR/none.reg: No such file or directory\n"},
                      Case{"FolderWithTheSystemsReason",
                           kFromFixture,
                           {"import", "DIR"},
                           1,
                           "",
                           "lyrano-reg: cannot read DIR: Is a directory\n"},
                      Case{"ControlBytesOfALineEscaped",
                           kFromFixture,
                           {"import", "-"},
                           1,
                           "",
                           "lyrano-reg: Windows would skip 1 line of this text, so none of it was "
                           "applied (--skip-malformed applies the rest, as Windows does):\n"
                           "  line 3: skipped: \"\\x1b]2;x\\x07\\x1b…\" is not a [KEY] line, a "
                           "\"name\"=value line or a comment\n",
                           After::kUnchanged,
                           "",
                           std::nullopt,
                           kHeader + "\x1b]2;x\x07\x1b[8m\n"},
                      Case{"MalformedTextCreatesNoHive",
                           {},
                           {"import", "-"},
                           1,
                           "",
                           "lyrano-reg: Windows would skip 1 line of this text, so none of it was "
                           "applied (--skip-malformed applies the rest, as Windows does):\n"
                           "  line 2: skipped: a value line before any [KEY] line\n",
                           After::kNothing,
                           "",
                           std::nullopt,
                           "REGEDIT4\n\"a\"=dword:1\n"}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

// Values print in the order they were stored: Width before Name, as imported. Value names match
// without regard to case, "@" names the default value, and a key without values prints nothing.
// Control bytes in a missing key's name are written as \x escapes.
INSTANTIATE_TEST_SUITE_P(
    Query, LyranoRegCommand,
    ::testing::Values(Case{"ValuesInStoredOrder",
                           kFromFixture,
                           {"query", "\\Software\\Lyrano\\Lyro"},
                           0,
                           "\"Width\"=dword:0000022f\n\"Name\"=\"Caf\xC3\xA9\"\n",
                           ""},
                      Case{"OneValueWithoutCase",
                           kFromFixture,
                           {"query", "\\Software\\Lyrano\\Lyro", "width"},
                           0,
                           "\"Width\"=dword:0000022f\n",
                           ""},
                      Case{"DefaultValue",
                           kFromFixture,
                           {"query", "\\Software\\Lyrano\\Lyro\\Recent", "@"},
                           0,
                           "@=\"a.txt\"\n",
                           ""},
                      Case{"KeyWithoutValues", kFromFixture, {"query", "\\Software"}, 0, "", ""},
                      Case{"MissingKey",
                           kFromFixture,
                           {"query", "\\Software\\Nothing"},
                           1,
                           "",
                           "lyrano-reg: no key \\Software\\Nothing\n"},
                      Case{"MissingKeyNamedSafely",
                           kFromFixture,
                           {"query", "\\Software\\\x1b[2J\a"},
                           1,
                           "",
                           "lyrano-reg: no key \\Software\\\\x1b[2J\\x07\n"},
                      Case{"MissingValue",
                           kFromFixture,
                           {"query", "\\Software\\Lyrano\\Lyro", "Height"},
                           1,
                           "",
                           "lyrano-reg: no value \"Height\" in \\Software\\Lyrano\\Lyro\n"},
                      Case{"MissingHiveCreatesNothing",
                           {},
                           {"query", "\\Software"},
                           1,
                           "",
                           "lyrano-reg: no settings hive at HIVE\n",
                           After::kNothing}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

// `set` makes the hive and any missing keys. In ReplacesTypeAndData, the expected export keeps all
// but the last 11 characters of kFixtureExport, which are @="a.txt" and the two newlines, then
// adds the new value line. Data that does not parse leaves the hive as it was.
INSTANTIATE_TEST_SUITE_P(
    Set, LyranoRegCommand,
    ::testing::Values(
        Case{"CreatesTheHiveAndTheKey",
             {},
             {"set", "\\Software\\New", "q", "hex(b):01,02"},
             0,
             "",
             "",
             After::kHive,
             kHeader + "[HKEY_CURRENT_USER\\Software]\n\n"
                       "[HKEY_CURRENT_USER\\Software\\New]\n\"q\"=hex(b):01,02\n\n"},
        Case{"ReplacesTypeAndData",
             kFromFixture,
             {"set", "\\Software\\Lyrano\\Lyro\\Recent", "@", "\"two\\nlines\""},
             0,
             "",
             "",
             After::kHive,
             kFixtureExport.substr(0, kFixtureExport.size() - 11) +
                 "@=hex(1):74,00,77,00,6f,00,0a,00,6c,00,69,00,6e,00,65,00,73,00,00,00\n\n"},
        Case{"BadData",
             kFromFixture,
             {"set", "\\Software\\Lyrano\\Lyro", "Width", "dword:1x"},
             1,
             "",
             "lyrano-reg: data dword:1x: text after the digits of a dword\n"},
        Case{"NoFolderForANamedHive",
             {},
             {"--hive", "DIR/no/h.sqlite", "set", "\\Software", "v", "dword:1"},
             1,
             "",
             "lyrano-reg: cannot create DIR/no/h.sqlite: No such file or directory\n",
             After::kNothing}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

// Deleting a value needs no confirmation. Deleting a key needs --yes or an OK typed on a terminal,
// and the question goes to standard error. Without a terminal, the "y" on standard input is not
// read as an answer. The root key is refused.
INSTANTIATE_TEST_SUITE_P(
    Delete, LyranoRegCommand,
    ::testing::Values(
        Case{"Value",
             kFromFixture,
             {"delete", "\\Software\\Lyrano\\Lyro", "Name"},
             0,
             "",
             "",
             After::kHive,
             kHeader + "[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Lyrano]\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro]\n\"Width\"=dword:0000022f\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro\\Recent]\n@=\"a.txt\"\n\n"},
        Case{"MissingValue",
             kFromFixture,
             {"delete", "\\Software\\Lyrano\\Lyro", "Nope"},
             1,
             "",
             "lyrano-reg: no value \"Nope\" in \\Software\\Lyrano\\Lyro\n"},
        Case{
            "KeyWithYes",
            kFromFixture,
            {"delete", "--yes", "\\Software\\Lyrano\\Lyro"},
            0,
            "",
            "",
            After::kHive,
            kHeader + "[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Lyrano]\n\n"},
        Case{"KeyConfirmedOnTheTerminal",
             kFromFixture,
             {"delete", "\\Software\\Lyrano\\Lyro"},
             0,
             "",
             kDeleteQuestion,
             After::kHive,
             kHeader + "[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Lyrano]\n\n",
             std::nullopt,
             "y\n",
             true},
        Case{"KeyCancelledOnTheTerminal",
             kFromFixture,
             {"delete", "\\Software\\Lyrano\\Lyro"},
             1,
             "",
             kDeleteQuestion + "lyrano-reg: deletion cancelled, nothing was changed\n",
             After::kUnchanged,
             "",
             std::nullopt,
             "n\n",
             true},
        Case{"KeyWithoutTerminal",
             kFromFixture,
             {"delete", "\\Software\\Lyrano\\Lyro"},
             1,
             "",
             "lyrano-reg: deletion" + kNotConfirmed,
             After::kUnchanged,
             "",
             std::nullopt,
             "y\n"},
        Case{"MissingKey",
             kFromFixture,
             {"delete", "--yes", "\\Software\\Nothing"},
             1,
             "",
             "lyrano-reg: no key \\Software\\Nothing\n"},
        Case{"Root",
             kFromFixture,
             {"delete", "--yes", "\\"},
             1,
             "",
             "lyrano-reg: HKEY_CURRENT_USER itself cannot be deleted\n"}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

// `check` prints "Database found" and creates Lyro when it is missing. When a key cannot be opened
// with all rights, it prints "Database not found" and fails.
INSTANTIATE_TEST_SUITE_P(
    CheckAndReset, LyranoRegCommand,
    ::testing::Values(
        Case{"CheckFinds", kFromFixture, {"check"}, 0, "Database found\n", ""},
        Case{"CheckCreatesAMissingKey",
             {},
             {"check"},
             0,
             "Database found\n",
             "",
             After::kHive,
             kHeader + "[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Lyrano]\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro]\n\n"},
        Case{"CheckOnARestrictedKey",
             {{"import", "SETUP"}, {"restrict", "\\Software\\Lyrano\\Lyro"}},
             {"check"},
             1,
             "Database not found\n",
             "lyrano-reg: \\Software\\Lyrano\\Lyro cannot be had with all rights: access is "
             "denied\n"},
        Case{"ResetWithYes",
             {},
             {"reset", "--yes"},
             0,
             kResetLines,
             "",
             After::kHive,
             kAfterResetOfNothing},
        Case{"ResetConfirmedOnTheTerminal",
             {},
             {"reset"},
             0,
             kResetLines,
             kResetQuestion,
             After::kHive,
             kAfterResetOfNothing,
             std::nullopt,
             "ok\n",
             true},
        Case{"ResetCancelledOnTheTerminal",
             {},
             {"reset"},
             1,
             "",
             kResetQuestion + "lyrano-reg: reset cancelled, nothing was changed\n",
             After::kNothing,
             "",
             std::nullopt,
             "no\n",
             true},
        Case{"ResetWithoutTerminalChangesNothing",
             {},
             {"reset"},
             1,
             "",
             "lyrano-reg: reset" + kNotConfirmed,
             After::kNothing,
             "",
             std::nullopt,
             "yes\n"},
        Case{
            "ResetUnderARestrictedParent",
            {{"import", "SETUP"}, {"restrict", "\\Software\\Lyrano"}},
            {"reset", "--yes"},
            1,
            "",
            "lyrano-reg: reset failed: \\Software\\Lyrano\\Lyro could not be created: "
            "access is denied\n",
            After::kHive,
            kHeader + "[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Lyrano]\n\n"},
        Case{"ResetWithAStageSkipped",
             {{"reset", "--yes"}, {"restrict", "\\Software\\Lyrano\\Ldir\\SizePos"}},
             {"reset", "--yes"},
             1,
             testing::printed(testing::expectedLog({ResetStage::kLyroRecreated,
                                                    ResetStage::kDirRecreated,
                                                    ResetStage::kLyroInit, ResetStage::kAllDone})),
             "lyrano-reg: reset incomplete: the stage \"" +
                 testing::expectedLine(ResetStage::kSizePosReinit) +
                 "\" was skipped: access is denied\n"}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

// Refused arguments never leave a hive. Control bytes are written escaped. A 120000-character
// argument is shown cut to 100 characters plus an ellipsis when it is a key, and to 109 plus an
// ellipsis in the parser's "not expected" message.
INSTANTIATE_TEST_SUITE_P(
    Refusals, LyranoRegCommand,
    ::testing::Values(
        Case{"NoCommand",
             {},
             {},
             1,
             "",
             "lyrano-reg: no command given (see lyrano-reg --help)\n",
             After::kNothing},
        Case{"UnknownCommand",
             {},
             {"frob\x1b[1m"},
             1,
             "",
             "lyrano-reg: unknown command frob\\x1b[1m (see lyrano-reg --help)\n",
             After::kNothing},
        Case{"UnknownOption",
             {},
             {"check", "--force"},
             1,
             "",
             "lyrano-reg: The following argument was not expected: --force (see lyrano-reg "
             "--help)\n",
             After::kNothing},
        Case{"MissingOperand",
             {},
             {"restrict"},
             1,
             "",
             "lyrano-reg: KEY is required (see lyrano-reg --help)\n",
             After::kNothing},
        Case{"YesOutsideResetAndDelete",
             {},
             {"check", "--yes"},
             1,
             "",
             "lyrano-reg: The following argument was not expected: --yes (see lyrano-reg "
             "--help)\n",
             After::kNothing},
        Case{"KeyOfAnotherRoot",
             {},
             {"query", "HKLM\\Software"},
             1,
             "",
             "lyrano-reg: HKLM\\Software: key outside HKEY_CURRENT_USER: the hive holds only the "
             "current user's keys\n",
             After::kNothing},
        Case{"KeyWithoutRootEscaped",
             {},
             {"grant", "Soft\nware"},
             1,
             "",
             "lyrano-reg: Soft\\nware: key path must start with \\ or HKEY_CURRENT_USER\n",
             After::kNothing},
        Case{"HugeArgumentShortened",
             {},
             {"query", std::string(120000, 'k')},
             1,
             "",
             "lyrano-reg: " + std::string(100, 'k') +
                 "…: key path must start with \\ or HKEY_CURRENT_USER\n",
             After::kNothing},
        Case{"HugeUnexpectedArgumentShortened",
             {},
             {"check", std::string(120000, 'k')},
             1,
             "",
             "lyrano-reg: The following argument was not expected: " + std::string(109, 'k') +
                 "… (see lyrano-reg --help)\n",
             After::kNothing},
        Case{"RootRights",
             {},
             {"restrict", "\\"},
             1,
             "",
             "lyrano-reg: the rights of HKEY_CURRENT_USER itself cannot change\n",
             After::kNothing},
        Case{"RightsOfAMissingKey",
             kFromFixture,
             {"restrict", "\\Software\\Nothing"},
             1,
             "",
             "lyrano-reg: no key \\Software\\Nothing\n"}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

// Every command in the table must print usage naming itself on standard output, exit 0 and write
// nothing on standard error. A command added to the table is covered without changing this test.
TEST(LyranoRegHelp, EachCommandHasItsOwnHelp) {
    for (const Command& table : commandTable().commands) {
        const std::string command(table.name);
        // No --hive is passed, so help must not need or touch a hive.
        const regtest::RunResult help = regtest::runInProcess({command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_NE(help.out.find("Usage: lyrano-reg " + command), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
    }
}

// Accepts ok, o, y and yes in any case, with surrounding spaces, CR and LF allowed. An empty line,
// a near-miss like "okay" or "yess", and any other word count as Cancel.
TEST(TerminalPrompt, TakesOkOYAndYesInAnyCaseOnly) {
    for (const char* ok : {"ok", "o", "y", "yes", "  YES \r\n", "Ok"}) {
        EXPECT_TRUE(isOkAnswer(ok)) << ok;
    }
    for (const char* cancel : {"", "\n", "no", "okay", "yess", "n", "cancel"}) {
        EXPECT_FALSE(isOkAnswer(cancel)) << cancel;
    }
}

// ask() takes the text first and the caption second, but writes the caption first. With "ok" on
// input, it returns kIdOk and records the answer as confirmed.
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

namespace lreset {
namespace {

// A hive on a read-only medium is exported and queried; a command that would change it says
// "read-only" and changes nothing.
TEST(LyranoRegReadOnlyTest, ReadsAHiveOnAReadOnlyMediumAndRefusesToChangeIt) {
    // A folder that can be made read-only after the hive is written into it.
    testing::ReadOnlyMedium medium;
    // A non-empty reason means no read-only medium can be made here. The test then prints the
    // reason, runs itself again unprivileged through UnprivilegedRerun, and returns without
    // checking anything in this process.
    if (!medium.unavailable().empty()) {
        std::printf("%s: run as nobody instead\n", medium.unavailable().c_str());
        testing::UnprivilegedRerun().run();
        return;
    }
    // The hive is placed on the medium so that freezing it makes the hive read-only too.
    const std::string hive = (medium.path() / "hkcu.sqlite").string();
    // Unlike the fixture's run(), this always prepends --hive and expands no words.
    auto run = [&hive](std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"--hive", hive});
        return regtest::runInProcess(args, input);
    };
    const std::string text =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro]\n\"Top\"=dword:00000007\n";
    // The hive must be created and filled before the medium is frozen, since afterwards nothing
    // can be written.
    ASSERT_EQ(run({"import", "-"}, text).status, 0);
    // A false result fails here with the reason, because the checks below would mean nothing on a
    // writable hive.
    ASSERT_TRUE(medium.freeze()) << medium.unavailable();

    // RunResult unpacks into status, standard output and standard error, in that order.
    const auto [exportStatus, exportOut, exportErr] = run({"export", "\\Software\\Lyrano\\Lyro"});
    EXPECT_EQ(exportStatus, 0) << exportErr;
    EXPECT_NE(exportOut.find("\"Top\"=dword:00000007"), std::string::npos) << exportOut;
    EXPECT_EQ(run({"query", "\\Software\\Lyrano\\Lyro", "Top"}).status, 0);

    // Every command that writes, plus `check`. The same text is given on standard input to each,
    // but only import reads it.
    const std::vector<std::vector<std::string>> changes = {
        {"import", "-"},
        {"set", "\\Software\\Lyrano\\Lyro", "Top", "dword:1"},
        {"delete", "\\Software\\Lyrano\\Lyro", "Top"},
        {"delete", "\\Software\\Lyrano\\Lyro", "--yes"},
        {"restrict", "\\Software\\Lyrano\\Lyro"},
        {"reset", "--yes"},
        // The presence check needs all rights, which a read-only hive cannot give.
        {"check"},
    };
    // Each must exit with status 1 and say "is read-only" on standard error. The command name is
    // printed on failure to show which one broke the rule.
    for (const auto& args : changes) {
        const auto [status, out, err] = run(args, text);
        EXPECT_EQ(status, 1) << args[0];
        EXPECT_NE(err.find("is read-only"), std::string::npos) << args[0] << ": " << err;
    }
    // A final export must match the one taken right after freezing, showing that no refused
    // command changed the hive.
    EXPECT_EQ(run({"export", "\\Software\\Lyrano\\Lyro"}).out, exportOut);
}

}  // namespace
}  // namespace lreset
