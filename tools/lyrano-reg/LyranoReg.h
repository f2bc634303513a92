// SPDX-License-Identifier: MIT
// The lyrano-reg command line: export, import, query, set and delete .reg data, restrict and
// grant a key, and run lreset's presence check and reset on the current user's hive (or the
// one --hive names). main() only hands over its arguments and standard streams, so the whole
// tool runs in tests.
#pragma once

#include <functional>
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
    bool inIsTerminal = false;   // whether a question on `err` can be answered on `in`
    bool outIsTerminal = false;  // whether `out` is shown on a terminal, which obeys controls
    // Whether `out` is a file that an export writes as regedit does (see ToolPlatform.h).
    bool outIsRegeditFile = false;
    // Asked once `in` gives no more: why it could not be read (the system's reason), or empty
    // when it simply ended. Unset for a stream that cannot fail, such as a string's.
    std::function<std::string()> inFailure = {};
};

// What --version prints, without the line end: "lyrano-reg" and the project's version.
std::string lyranoRegVersion();

// Runs the command named by `args` (without the program name). Returns the exit status: 0 on
// success; 1 after writing one line "lyrano-reg: ..." on io.err, when the command failed or
// found what it looks for missing ("Database not found", no such key or value). A standard
// output that its reader closed ends the command quietly, with the status of its work: the
// reader has taken what it wanted. Never throws.
int runLyranoReg(const std::vector<std::string>& args, ToolStreams& io);

}  // namespace lreset
