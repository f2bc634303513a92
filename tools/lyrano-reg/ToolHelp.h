// SPDX-License-Identifier: MIT
// The parts of lyrano-reg's help that differ with the system it was built for: where the hive
// is, how its shell quotes an argument, how a backup is made, and which options it has. One
// implementation file per platform, chosen by the build.
#pragma once

#include <string_view>

namespace lreset {

struct ToolHelp {
    std::string_view mainFooter;    // after the list of commands
    std::string_view exportFooter;  // after each command's options
    std::string_view importFooter;
    std::string_view checkFooter;
    std::string_view resetFooter;
    std::string_view dataHelp;  // the DATA operand of set, with an example a shell lets through
    bool hiveOption;  // whether --hive FILE is offered (not where the hive is the registry)
    bool slashQuestionIsHelp;  // whether /? asks for help, as it does of Windows programs
};

const ToolHelp& toolHelp();

}  // namespace lreset
