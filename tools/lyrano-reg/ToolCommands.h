// SPDX-License-Identifier: MIT
// The commands of lyrano-reg, each run with what the command line said. A command returns its
// exit status (0, or 1 for a finding such as "Database not found" that it has printed), or
// throws: CommandFailure to end with status 1 and one message, OutputClosed when standard
// output's reader has gone. Messages quote outside text through shownText.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "LyranoReg.h"

namespace lreset {

// Everything the command line says, whichever command it names.
struct ToolRequest {
    std::optional<std::string> hiveFile;
    std::string key;
    std::string secondOperand;  // export: FILE; query, set, delete: NAME; import: FILE or -
    std::string data;           // set: DATA
    std::size_t operands = 0;   // how many operands the command line gave
    bool yes = false;
    bool utf16 = false;
    bool utf8 = false;
    bool full = false;  // check: read every page of the hive too
    // import: apply what Windows applies from a text with lines it skips.
    bool skipMalformed = false;
};

// A refusal that ends the command with status 1; the message goes after "lyrano-reg: ".
struct CommandFailure {
    std::string message;
};

// Standard output's reader has gone: the command ends without a word, with this status.
struct OutputClosed {
    int status;
};

// Sends what is buffered for standard output on its way. A reader that has gone ends the
// command quietly with `status` (OutputClosed); any other failure is a CommandFailure.
void flushOutput(std::ostream& out, int status = 0);

// Each command, as CommandTable.h lists them: export [KEY] [FILE], import FILE|-,
// query KEY [NAME], set KEY NAME DATA, delete KEY [NAME], restrict KEY (then granted kKeyRead),
// grant KEY (kKeyAllAccess), check and reset. One signature for all, so that a table can hold
// them; a command that does not print leaves `io` alone.
int exportCommand(const ToolRequest& request, ToolStreams& io);
int importCommand(const ToolRequest& request, ToolStreams& io);
int queryCommand(const ToolRequest& request, ToolStreams& io);
int setCommand(const ToolRequest& request, ToolStreams& io);
int deleteCommand(const ToolRequest& request, ToolStreams& io);
int restrictCommand(const ToolRequest& request, ToolStreams& io);
int grantCommand(const ToolRequest& request, ToolStreams& io);
int checkCommand(const ToolRequest& request, ToolStreams& io);
int resetCommand(const ToolRequest& request, ToolStreams& io);

}  // namespace lreset
