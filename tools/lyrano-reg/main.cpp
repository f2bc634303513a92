// SPDX-License-Identifier: MIT
// lyrano-reg: the command-line tool for the current user's settings hive. See LyranoReg.h.
#include <iostream>
#include <string>
#include <vector>

#include "LyranoReg.h"
#include "StopSignals.h"
#include "ToolPlatform.h"

int main(int argc, char** argv) {
    // A stop signal ends the command as a failure does, with the hive closed; the process then
    // ends by that signal, so that a shell or a script sees it was stopped.
    lreset::catchStopSignals();
    lreset::prepareStandardStreams();
    std::vector<std::string> args;
    if (std::string error; !lreset::toolArguments(argc, argv, &args, &error)) {
        lreset::toolErrors() << "lyrano-reg: " << error << '\n' << std::flush;
        return 1;
    }
    lreset::ToolStreams io{std::cin,
                           lreset::toolOutput(),
                           lreset::toolErrors(),
                           lreset::standardInputIsTerminal(),
                           lreset::standardOutputIsTerminal(),
                           lreset::standardOutputIsRegeditFile(),
                           lreset::standardInputFailure};
    const int status = lreset::runLyranoReg(args, io);
    lreset::endByStopSignal();
    return status;
}
