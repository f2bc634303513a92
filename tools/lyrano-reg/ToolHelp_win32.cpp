// SPDX-License-Identifier: MIT
#include "ToolHelp.h"

namespace lreset {

// This is the same one-table contract as the POSIX build, with the flags reversed. hiveOption is
// false because the hive is the registry and has no file to name, and slashQuestionIsHelp is true.
// The texts must keep ToolHelp's member order, since they are matched by position only. Unlike the
// POSIX text, the import footer tells users that a refused line stops the import while earlier
// lines stay applied, and the check footer says --full has no effect here.
const ToolHelp& toolHelp() {
    // The examples are quoted as cmd.exe and PowerShell pass them on; the backup goes to a file
    // named on the command line, which export writes as regedit reads it.
    static constexpr ToolHelp kHelp{
        R"(The hive is the registry's HKEY_CURRENT_USER.

KEY is a path from HKEY_CURRENT_USER: \Software\Lyrano\Lyro, or with its root,
HKEY_CURRENT_USER\Software\Lyrano or HKCU\Software\Lyrano. NAME @ is the key's
default value. DATA is written as in .reg text: dword:0000022f, "text",
hex:01,02, hex(b):... The quotes of "text" belong to DATA: in cmd.exe, write
them as \" inside quotes,
  lyrano-reg.exe set \Software\Lyrano\Lyro Theme "\"Nuit étoilée\""
in PowerShell 7.3 or later, inside single quotes,
  lyrano-reg.exe set \Software\Lyrano\Lyro Theme '"Nuit étoilée"'
and in Windows PowerShell 5.1 as '\"Nuit étoilée\"'.

A backup, and putting it back:
  lyrano-reg.exe export \Software\Lyrano lyrano-backup.reg
  lyrano-reg.exe import lyrano-backup.reg

Exit status: 0 on success; 1 with one line on standard error when the command
fails or what it looks for is missing ("Database not found", no such key).

lyrano-reg.exe COMMAND --help (or COMMAND /?) tells more of each command.
)",
        R"(To FILE, and to standard output sent to a file (> FILE), the text is written
as regedit and reg export write it: UTF-16 LE with a byte-order mark and CR LF,
which regedit and reg import read back unchanged. To a pipe it is UTF-8 with LF,
for the program that reads it; in the console it is shown as text. With one
operand, it is KEY when it starts with \ or a root's name, else FILE. Keep
UTF-16 for regedit and reg import: they read a text without its mark as ANSI
and garble every accent of an --utf8 file.
)",
        R"(The text is read as reg import reads it. Where Windows would skip lines (a
malformed value, a key line it cannot read), nothing is changed and every such
line is listed; --skip-malformed applies what Windows applies and warns of each
line skipped. The registry takes the text line by line, as regedit does: a
change it refuses stops the import at that line, and the lines before it stay
applied. UTF-16 with its byte-order mark, or UTF-8; code page 1252 for other
8-bit text. "Windows Registry Editor Version 5.00" or REGEDIT4 on the first line.
)",
        R"(Prints "Database found" (status 0) or "Database not found" (status 1). Like
lreset, it creates \Software\Lyrano\Lyro when missing. --full adds nothing here:
the registry looks after its own files.
)",
        R"(Shows lreset's warning and asks in the console (ok, o, y or yes go on). Status
0 only when all five lines of the log came; without a console to ask in (input
from NUL, a file or a pipe) and without --yes, nothing is changed and the status
is 1.
)",
        R"(As in .reg text: dword:1f, "text" (in cmd.exe "\"text\""), hex:01)",
        false,
        true,
    };
    // The table is constant-initialized static storage, so the returned reference stays valid for
    // the life of the program.
    return kHelp;
}

}  // namespace lreset
