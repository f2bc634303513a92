// SPDX-License-Identifier: MIT
#include "ToolHelp.h"

namespace lreset {

// Returns one table built at compile time, so every call yields the same object, and its
// string_views stay valid for the whole run because they view literals with static storage.
const ToolHelp& toolHelp() {
    // The initializers are positional and follow ToolHelp's member order: main, export, import,
    // check and reset footers, then dataHelp, hiveOption and slashQuestionIsHelp. All six texts
    // are string_views, so swapping two members in ToolHelp.h would still compile and silently
    // show the wrong text. Here hiveOption is true because the hive is a file that --hive may
    // name, and slashQuestionIsHelp is false, so /? is left as an ordinary argument.
    static constexpr ToolHelp kHelp{
        R"(The user's hive is $XDG_CONFIG_HOME/lyrano/hkcu.sqlite, or ~/.config/lyrano/...
(on Windows, the registry's HKEY_CURRENT_USER). Commands that only read never
create a hive; those that write create a missing --hive FILE, never its folder.

KEY is a path from HKEY_CURRENT_USER: \Software\Lyrano\Lyro, or with its root,
HKEY_CURRENT_USER\Software\Lyrano or HKCU\Software\Lyrano. NAME @ is the key's
default value. DATA is written as in .reg text: dword:0000022f, '"text"',
hex:01,02, hex(b):... (keep the quotes of "text" from the shell).

Exit status: 0 on success; 1 with one line on standard error when the command
fails or what it looks for is missing ("Database not found", no such key).

lyrano-reg COMMAND --help tells more of each command; see also lyrano-reg(1).
)",
        R"(To FILE, the text is written as regedit and reg export write it: UTF-16 LE
with a byte-order mark and CR LF. To standard output (no FILE, or -) it is UTF-8
with LF. With one operand, it is KEY when it starts with \ or a root's name,
else FILE. Keep UTF-16 for regedit and reg import: they read a text without
its mark as ANSI and garble every accent of an --utf8 file.
)",
        R"(The text is read as Windows' reg import reads it and applied as one change.
Where Windows would skip lines (a malformed value, a key line it cannot read),
nothing is changed and every such line is listed; --skip-malformed applies what
Windows applies and warns of each line skipped. A change the hive refuses stops
the import and leaves the hive as it was. UTF-16 with its byte-order mark, or
UTF-8; code page 1252 for other 8-bit text. "Windows Registry Editor Version
5.00" or REGEDIT4 on the first line.
)",
        R"(Prints "Database found" (status 0) or "Database not found" (status 1). Like
lreset, it creates \Software\Lyrano\Lyro when missing. Opening a hive looks at
what costs the same at any size (its header, size and the edges of its tables);
--full reads every page, and a damaged hive then fails with the damage named,
changing nothing.
)",
        R"(Shows lreset's warning and asks on the terminal (ok, o, y or yes go on).
Status 0 only when all five lines of the log came; without a terminal and
without --yes, nothing is changed and the status is 1.
)",
        "As in .reg text: dword:1f, '\"text\"', hex:01",
        true,
        false,
    };
    // The table is constexpr and trivially destructible, so no first-call initialization or
    // destruction order applies, and the reference may be taken at any point in the program.
    return kHelp;
}

}  // namespace lreset
