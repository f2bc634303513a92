// SPDX-License-Identifier: MIT
// lyrano-reg's command line as data: the program's options and, for every command, its
// operands, options, help line and handler. The parser, the dispatch and --help are made from
// this table alone, so a command or an option is added here once (its handler aside); tests
// then hold the manual page and the bash completion to it. Nothing here knows the parser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "LyranoReg.h"
#include "ToolCommands.h"

namespace lreset {

// An operand, in the place the command line gives it.
struct CommandOperand {
    std::string_view name;  // as the usage line and messages show it: "KEY"
    std::string_view help;
    bool required;
    std::string ToolRequest::*value;  // where the word given goes
};

// An option: a flag that sets `flag`, or, with a `valueName`, one that takes the next word.
struct CommandOption {
    std::string_view names;  // "-y,--yes": the short form if any, then the long one
    std::string_view help;
    bool ToolRequest::*flag = nullptr;
    std::string_view valueName = {};
    std::string_view excludes = {};  // the long form of an option it cannot go with
};

// Runs a parsed command; see ToolCommands.h for what it returns and throws.
using CommandHandler = int (*)(const ToolRequest& request, ToolStreams& io);

struct Command {
    std::string_view name;
    std::string_view help;  // its line in the program's help
    std::vector<CommandOperand> operands;
    std::vector<CommandOption> options;
    std::string_view footer;  // after its options in its own help (empty: none)
    CommandHandler run;
};

struct CommandTable {
    std::string_view program;      // "lyrano-reg"
    std::string_view description;  // the first line of its help
    CommandOption help;            // before or after any command
    CommandOption version;
    CommandOption hive;  // before the command; stored in ToolRequest::hiveFile
    // Whether the help offers --hive. Where the hive is the registry it is still taken, so as
    // to be refused in words.
    bool hiveOffered;
    std::string_view footer;  // after the list of commands in the program's help
    std::vector<Command> commands;

    // The command called `name`, or null when there is none.
    const Command* find(std::string_view name) const;
};

// The table of the system the tool was built for (the help's texts differ; see ToolHelp.h).
const CommandTable& commandTable();

}  // namespace lreset
