// SPDX-License-Identifier: MIT
// lyrano-reg run inside the test program, its standard streams strings: how the tests that need
// no separate process call the tool.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "LyranoReg.h"

namespace lreset::regtest {

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Runs lyrano-reg with `args`, `input` as its standard input; `terminal` says whether someone
// at a terminal could answer its questions there.
inline RunResult runInProcess(const std::vector<std::string>& args, const std::string& input = "",
                              bool terminal = false) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    ToolStreams io{in, out, err, terminal};
    const int status = runLyranoReg(args, io);
    return {status, out.str(), err.str()};
}

}  // namespace lreset::regtest
