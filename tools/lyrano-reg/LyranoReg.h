// The lyrano-reg command line: export and import .reg text, restrict and grant a key, and run
// lreset's presence check and reset on the current user's hive (or the one --hive names).
// main() only hands over its arguments and standard streams, so the whole tool runs in tests.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace lreset {

struct ToolStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool inIsTerminal = false;  // whether a question on `err` can be answered on `in`
};

// What --help prints.
extern const std::string_view kLyranoRegUsage;

// Runs the command named by `args` (without the program name). Returns the exit status: 0 on
// success, 1 after writing one line "lyrano-reg: ..." on io.err. Never throws.
int runLyranoReg(const std::vector<std::string>& args, ToolStreams& io);

}  // namespace lreset
