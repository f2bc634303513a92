// SPDX-License-Identifier: MIT
#include "CommandTable.h"

#include <algorithm>

#include "ToolHelp.h"

namespace lreset {

namespace {

// The order here is the order of the help, the manual page and the completion.
CommandTable makeCommandTable(const ToolHelp& help) {
    // The operands that more than one command takes alike.
    const CommandOperand key{"KEY", "The key", true, &ToolRequest::key};
    // NAME is optional here because query and delete also act on a whole key; set declares its own
    // NAME, which it requires and where @ names the default value.
    const CommandOperand name{"NAME", "The value", false, &ToolRequest::secondOperand};
    // The designated initializers follow the member order of CommandTable, as C++20 requires. The
    // help and handler texts come from ToolHelp, so the same table can describe the tool
    // differently per system. Of the two export encodings, only --utf16 names the other in its
    // excludes field.
    return {
        .program = "lyrano-reg",
        .description = "Reads and changes the settings hive that lreset and Lyrano use.",
        .help = {"-h,--help", "Print this help and exit"},
        .version = {"--version", "Print the version and exit"},
        .hive = {"--hive", "Use the hive in FILE, not the user's", nullptr, "FILE"},
        .hiveOffered = help.hiveOption,
        .footer = help.mainFooter,
        .commands =
            {
                {"export",
                 "Write KEY and all below it (default: all) as .reg text",
                 {{"KEY", "The key to export", false, &ToolRequest::key},
                  {"FILE", "The file to write", false, &ToolRequest::secondOperand}},
                 {{"--utf16",
                   "UTF-16 LE, CR LF, even to a pipe",
                   &ToolRequest::utf16,
                   {},
                   "--utf8"},
                  {"--utf8", "UTF-8, LF, even to a file", &ToolRequest::utf8}},
                 help.exportFooter,
                 exportCommand},
                {"import",
                 "Apply .reg text from FILE, or standard input for -",
                 {{"FILE", "The .reg file, or -", true, &ToolRequest::secondOperand}},
                 {{"--skip-malformed", "Apply what Windows applies, skipping the lines it skips",
                   &ToolRequest::skipMalformed}},
                 help.importFooter,
                 importCommand},
                {"query",
                 "Print KEY's values, or its value NAME, as .reg lines",
                 {key, name},
                 {},
                 {},
                 queryCommand},
                {"set",
                 "Set KEY's value NAME to DATA",
                 {{"KEY", "The key, created when missing", true, &ToolRequest::key},
                  {"NAME", "The value, @ for the default one", true, &ToolRequest::secondOperand},
                  {"DATA", help.dataHelp, true, &ToolRequest::data}},
                 {},
                 {},
                 setCommand},
                {"delete",
                 "Remove KEY's value NAME, or KEY with all below it",
                 {key, name},
                 {{"-y,--yes", "Remove a key without asking", &ToolRequest::yes}},
                 {},
                 deleteCommand},
                {"restrict", "Make KEY grant read rights only", {key}, {}, {}, restrictCommand},
                {"grant", "Give KEY all rights again", {key}, {}, {}, grantCommand},
                {"check",
                 "Run lreset's presence check",
                 {},
                 {{"--full", "Read every page of the hive for damage first", &ToolRequest::full}},
                 help.checkFooter,
                 checkCommand},
                {"reset",
                 "Run lreset's reset, printing its log",
                 {},
                 {{"-y,--yes", "Go on without asking", &ToolRequest::yes}},
                 help.resetFooter,
                 resetCommand},
            },
    };
}

}  // namespace

// A linear search with an exact, case-sensitive comparison, so "Export" finds nothing. If two
// commands shared a name, the first in table order would win.
const Command* CommandTable::find(std::string_view name) const {
    const auto named =
        std::find_if(commands.begin(), commands.end(),
                     [name](const Command& command) { return command.name == name; });
    // The pointer points into the table's own vector, which lives as long as the static table
    // below.
    return named == commands.end() ? nullptr : &*named;
}

// Every caller gets the same table, so a Command pointer from find stays valid until the program
// ends.
const CommandTable& commandTable() {
    // A function-local static: it is built on the first call (C++ makes that initialization
    // thread-safe), and toolHelp() is read only then.
    static const CommandTable kTable = makeCommandTable(toolHelp());
    return kTable;
}

}  // namespace lreset
