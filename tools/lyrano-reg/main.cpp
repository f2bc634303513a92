// SPDX-License-Identifier: MIT
// lyrano-reg: the command-line tool for the current user's settings hive. See LyranoReg.h.
#include <iostream>
#include <string>
#include <vector>

#include "LyranoReg.h"
#include "ToolPlatform.h"

int main(int argc, char** argv) {
    lreset::prepareStandardStreams();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    lreset::ToolStreams io{std::cin,
                           std::cout,
                           std::cerr,
                           lreset::standardInputIsTerminal(),
                           lreset::standardOutputIsTerminal(),
                           lreset::standardInputFailure};
    return lreset::runLyranoReg(args, io);
}
