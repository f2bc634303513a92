// SPDX-License-Identifier: MIT
// The bash completion and the manual page against the command table: every command, operand
// and option that the program takes is offered and documented, and nothing else is. The
// completion is sourced into bash and asked, as bash-completion asks it; the manual page is
// read from its roff source, as its author writes it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ChildProcess.h"
#include "CommandTable.h"
#include "InProcessRun.h"
#include "TempFolder.h"

namespace lreset {

// Names a command's cases in test listings instead of dumping its bytes.
void PrintTo(const Command& command, std::ostream* os) {
    *os << command.name;
}

namespace {

// "--yes" of "-y,--yes".
std::string longName(std::string_view names) {
    return std::string(names.substr(names.rfind(',') + 1));
}

// "-y, --yes", or "--hive FILE": an option as a manual page names it.
std::string optionTag(const CommandOption& option) {
    std::string tag;
    for (const char c : option.names) {
        tag += c == ',' ? std::string(", ") : std::string(1, c);
    }
    return option.valueName.empty() ? tag : tag + " " + std::string(option.valueName);
}

// "export [KEY] [FILE] [--utf16|--utf8]": the command, its operands (optional ones in
// brackets), then its options by their long names, those that exclude each other together.
std::string usage(const Command& command) {
    std::string text(command.name);
    for (const CommandOperand& operand : command.operands) {
        const std::string name(operand.name);
        text += operand.required ? " " + name : " [" + name + "]";
    }
    std::set<std::string> excluded;
    for (const CommandOption& option : command.options) {
        const std::string name = longName(option.names);
        if (excluded.contains(name)) {
            continue;
        }
        text += " [" + name;
        if (!option.excludes.empty()) {
            text += "|" + std::string(option.excludes);
            excluded.insert(std::string(option.excludes));
        }
        text += "]";
    }
    return text;
}

// "[lyrano-reg] [check] [-]", for a failure's message.
std::string shown(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += " [" + word + "]";
    }
    return text;
}

class CompletionFollowsCommandTable : public ::testing::Test {
  protected:
    void SetUp() override {
        const regtest::RunResult made = regtest::runInProcess({"--hive", hive(), "reset", "--yes"});
        ASSERT_EQ(made.status, 0) << made.err;
    }

    std::string hive() const { return (dir_.path() / "hive.sqlite").string(); }

    // What the completion offers for the last of `words`, in the test's folder, with
    // lyrano-reg on the PATH for the key paths and value names it reads from the hive.
    std::set<std::string> offers(const std::vector<std::string>& words) const {
        const std::string script = R"(cd "$1" && source "$2" || exit 1
shift 2
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMPREPLY=()
_lyrano_reg
for offer in "${COMPREPLY[@]}"; do printf '%s\n' "$offer"; done)";
        std::vector<std::string> args = {"-c", script, "bash", dir_.path().string(),
                                         LYRANO_REG_COMPLETION};
        args.insert(args.end(), words.begin(), words.end());
        const std::filesystem::path program(LYRANO_REG_BINARY);
        const char* path = std::getenv("PATH");
        testing::ChildProcess bash(
            "/bin/bash", args,
            {"PATH=" + program.parent_path().string() + ":" + (path ? path : "/usr/bin:/bin")},
            testing::ChildProcess::Errors::kCaptured);
        EXPECT_EQ(bash.wait(std::chrono::seconds(30)), 0) << bash.output();
        std::set<std::string> lines;
        std::istringstream output(bash.output());
        for (std::string line; std::getline(output, line);) {
            lines.insert(line);
        }
        return lines;
    }

    testing::TempFolder dir_;
};

TEST_F(CompletionFollowsCommandTable, OffersEveryCommandAndProgramOptionFirst) {
    const CommandTable& table = commandTable();
    std::set<std::string> wanted = {longName(table.help.names), longName(table.version.names)};
    if (table.hiveOffered) {
        wanted.insert(longName(table.hive.names));
    }
    for (const Command& command : table.commands) {
        wanted.insert(std::string(command.name));
    }
    EXPECT_EQ(offers({"lyrano-reg", ""}), wanted);
}

// How an operand is completed: what each probe below offers where it stands.
constexpr unsigned kKeyPath = 1;
constexpr unsigned kValueName = 2;
constexpr unsigned kFileName = 4;

// The kinds of completion the operand at `place` takes: a KEY the hive's key paths, a NAME the
// values of the KEY before it, a FILE files, and DATA (or a place past the last) nothing. A
// lone operand of a command whose optional operand comes before a FILE may be that FILE.
unsigned kindsAt(const Command& command, std::size_t place) {
    const auto& operands = command.operands;
    if (place >= operands.size()) {
        return 0;
    }
    const std::string_view name = operands[place].name;
    unsigned kinds = name == "KEY" ? kKeyPath : name == "NAME" ? kValueName : 0;
    if (name == "FILE" || (!operands[place].required && place + 1 < operands.size() &&
                           operands[place + 1].name == "FILE")) {
        kinds |= kFileName;
    }
    return kinds;
}

class CommandCompletion : public CompletionFollowsCommandTable,
                          public ::testing::WithParamInterface<Command> {};

TEST_P(CommandCompletion, OffersTheCommandsOptions) {
    std::set<std::string> wanted = {longName(commandTable().help.names)};
    for (const CommandOption& option : GetParam().options) {
        wanted.insert(longName(option.names));
    }
    EXPECT_EQ(offers({"lyrano-reg", std::string(GetParam().name), "-"}), wanted);
}

TEST_P(CommandCompletion, CompletesEachOperandAsItsKind) {
    const Command& command = GetParam();
    // Operands typed before the one completed (backslashes escaped for the shell): a KEY that
    // has values, then any words.
    const std::vector<std::string> typed = {R"(\\Software\\Lyrano\\Lyro)", "Width", "x.reg"};
    ASSERT_LE(command.operands.size(), typed.size()) << "more operands than this test types";
    // A beginning of a key path, of a value name of that key, and of the hive's file name.
    const std::map<unsigned, std::pair<std::string, std::string>> probes = {
        {kKeyPath, {R"(\\Software\\Lyrano\\Ly)", R"(\\Software\\Lyrano\\Lyro)"}},
        {kValueName, {"pT", "pTop"}},
        {kFileName, {(dir_.path() / "hiv").string(), hive()}},
    };
    for (std::size_t place = 0; place <= command.operands.size(); ++place) {
        std::vector<std::string> words = {"lyrano-reg", "--hive", hive(),
                                          std::string(command.name)};
        words.insert(words.end(), typed.begin(),
                     typed.begin() + static_cast<std::ptrdiff_t>(place));
        for (const auto& [kind, probe] : probes) {
            words.push_back(probe.first);
            const std::set<std::string> wanted =
                (kindsAt(command, place) & kind) ? std::set{probe.second} : std::set<std::string>{};
            EXPECT_EQ(offers(words), wanted) << "completing" << shown(words);
            words.pop_back();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachCommand, CommandCompletion,
                         ::testing::ValuesIn(commandTable().commands),
                         [](const ::testing::TestParamInfo<Command>& param) {
                             return std::string(param.param.name);
                         });

// The manual page's roff source, read as far as its command list needs.
class ManualPage {
  public:
    explicit ManualPage(const std::filesystem::path& file) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            lines_.push_back(line);
        }
    }

    // The lines of section `name` (after ".SH name", up to the next .SH).
    std::vector<std::string> section(std::string_view name) const {
        std::vector<std::string> lines;
        bool inside = false;
        for (const std::string& line : lines_) {
            if (line.starts_with(".SH ")) {
                inside = line.substr(4) == name;
            } else if (inside) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // The text a line sets: ".B a b" sets "a b", ".BR a b" (and the other pairs of fonts)
    // sets "ab", with font changes gone and special characters as a reader sees them.
    static std::string text(std::string_view line) {
        if (!line.starts_with('.')) {
            return plain(line);
        }
        const std::size_t end = line.find(' ');
        const std::string_view macro = line.substr(1, end == line.npos ? line.npos : end - 1);
        const std::vector<std::string> args =
            arguments(end == line.npos ? std::string_view() : line.substr(end + 1));
        std::string joined;
        for (const std::string& arg : args) {
            if (!joined.empty() && macro.size() == 1) {
                joined += ' ';
            }
            joined += arg;
        }
        return plain(joined);
    }

  private:
    // A request's arguments: split at blanks, a "quoted one" kept whole.
    static std::vector<std::string> arguments(std::string_view rest) {
        std::vector<std::string> args;
        for (std::size_t i = 0; i < rest.size();) {
            if (rest[i] == ' ') {
                ++i;
            } else if (rest[i] == '"') {
                const std::size_t close = rest.find('"', i + 1);
                args.emplace_back(rest.substr(i + 1, close - i - 1));
                i = close == rest.npos ? rest.size() : close + 1;
            } else {
                const std::size_t blank = std::min(rest.find(' ', i), rest.size());
                args.emplace_back(rest.substr(i, blank - i));
                i = blank;
            }
        }
        return args;
    }

    static std::string plain(std::string_view roff) {
        static const std::map<std::string_view, std::string_view> kEscapes = {
            {"\\fB", ""}, {"\\fI", ""},    {"\\fR", ""},   {"\\fP", ""},   {"\\-", "-"},
            {"\\&", ""},  {"\\(rs", "\\"}, {"\\(aq", "'"}, {"\\(dq", "\""}};
        std::string text;
        for (std::size_t i = 0; i < roff.size();) {
            bool replaced = false;
            for (const auto& [escape, meaning] : kEscapes) {
                if (roff.substr(i).starts_with(escape)) {
                    text += meaning;
                    i += escape.size();
                    replaced = true;
                    break;
                }
            }
            if (!replaced) {
                text += roff[i++];
            }
        }
        return text;
    }

    std::vector<std::string> lines_;
};

// Each tag of section `name`'s .TP entries, with the text of the lines after it that stand in
// parentheses (the commands that an option belongs to), if any.
std::vector<std::pair<std::string, std::string>> taggedEntries(const ManualPage& page,
                                                               std::string_view name) {
    const std::vector<std::string> lines = page.section(name);
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != ".TP") {
            continue;
        }
        std::string aside;
        for (std::size_t j = i + 2; j < lines.size(); ++j) {
            const std::string text = ManualPage::text(lines[j]);
            if (aside.empty() && !text.starts_with('(')) {
                break;
            }
            aside += (aside.empty() ? "" : " ") + text;
            if (aside.ends_with(')')) {
                break;
            }
        }
        entries.emplace_back(ManualPage::text(lines[i + 1]), aside);
    }
    return entries;
}

class ManualPageFollowsCommandTable : public ::testing::Test {
  protected:
    const CommandTable& table_ = commandTable();
    const ManualPage page_{LYRANO_REG_MANUAL};
};

TEST_F(ManualPageFollowsCommandTable, SynopsisHasALinePerCommandInOrder) {
    const std::string program(table_.program);
    const std::string before = program + " [" + optionTag(table_.hive) + "] ";
    std::vector<std::string> wanted;
    for (const Command& command : table_.commands) {
        wanted.push_back(before + usage(command));
    }
    wanted.push_back(program + " " + longName(table_.help.names) + "|" +
                     longName(table_.version.names));

    std::vector<std::string> got(1);
    for (const std::string& line : page_.section("SYNOPSIS")) {
        if (line == ".br") {
            got.emplace_back();
        } else {
            got.back() += (got.back().empty() ? "" : " ") + ManualPage::text(line);
        }
    }
    EXPECT_EQ(got, wanted);
}

TEST_F(ManualPageFollowsCommandTable, CommandsSectionHasAnEntryPerCommandInOrder) {
    std::vector<std::string> wanted;
    for (const Command& command : table_.commands) {
        wanted.push_back(usage(command));
    }
    std::vector<std::string> got;
    for (const auto& [tag, aside] : taggedEntries(page_, "COMMANDS")) {
        got.push_back(tag);
    }
    EXPECT_EQ(got, wanted);
}

TEST_F(ManualPageFollowsCommandTable, OptionsSectionNamesEachOptionWithItsCommands) {
    std::map<std::string, std::vector<std::string>> commandsOf;
    for (const CommandOption* option : {&table_.hive, &table_.help, &table_.version}) {
        commandsOf[optionTag(*option)];
    }
    for (const Command& command : table_.commands) {
        for (const CommandOption& option : command.options) {
            commandsOf[optionTag(option)].emplace_back(command.name);
        }
    }
    std::map<std::string, std::string> wanted;
    for (const auto& [tag, commands] : commandsOf) {
        std::string aside;
        for (const std::string& command : commands) {
            aside += (aside.empty() ? "(" : ", ") + command;
        }
        wanted[tag] = aside.empty() ? "" : aside + ")";
    }
    const auto entries = taggedEntries(page_, "OPTIONS");
    const std::map<std::string, std::string> got(entries.begin(), entries.end());
    EXPECT_EQ(got, wanted);
    EXPECT_EQ(got.size(), entries.size()) << "an option has two entries";
}

}  // namespace
}  // namespace lreset
