// SPDX-License-Identifier: MIT
// What lyrano-reg needs of the system it runs on, apart from the hive that lreset's settings
// library already provides. One implementation file per platform, chosen by the build.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Hive.h"

namespace lreset {

// The command line's arguments, without the program's name, as UTF-8. On Windows they are
// taken as the system keeps them, in UTF-16, whatever the code page. False, with *error saying
// which argument, when one is not text (a lone UTF-16 surrogate): nothing may stand in its place.
bool toolArguments(int argc, char** argv, std::vector<std::string>* args, std::string* error);

// The streams for standard output and standard error. Each carries UTF-8 bytes unchanged to a
// pipe or a file; on a Windows console, whose code page may lack most characters, it hands the
// text over as characters (WriteConsoleW).
std::ostream& toolOutput();
std::ostream& toolErrors();

// Whether standard output is a file that an export should write as regedit writes files:
// on Windows, a file it was sent to (> backup.reg), which regedit and reg import then read.
// Never a pipe, whose reader is a program that takes text, and never elsewhere than Windows.
bool standardOutputIsRegeditFile();

// Readies the standard streams for a tool that writes exact bytes: no line-end translation,
// and a closed pipe makes a write fail instead of ending the process.
void prepareStandardStreams();

// Whether standard input is a terminal, that is whether someone can answer a question: on
// Windows a console, not NUL or another character device.
bool standardInputIsTerminal();

// Whether standard output is a terminal (on Windows a console), on which control characters in
// the data would be obeyed instead of shown.
bool standardOutputIsTerminal();

// Why reading standard input stopped, when it stopped on an error rather than at its end: the
// system's reason ("Bad file descriptor" when it is closed). Empty when it ended normally.
std::string standardInputFailure();

// Whether the write to standard output that just failed failed because nobody reads the other
// end any more (a closed pipe), which is no error for a tool whose reader has had enough.
bool outputWasClosedByReader();

// Opens the hive a command works on: the one kept in `file`, or the current user's when
// `file` is empty. When `mayCreate` is false, a hive that does not exist yet is not created:
// null, and *error says what absentHive says; nor is one made when the hive goes away later. A
// named file is created when missing and `mayCreate` allows it, its folder never. Null with the
// reason in *error when the hive cannot be had at all (no such folder, or a file named where hives
// are not files).
std::unique_ptr<Hive> openToolHive(const std::optional<std::filesystem::path>& file, bool mayCreate,
                                   std::string* error);

// Takes back the hive that a failed command made where there was none (the file named, or the
// current user's), so that the failure leaves no file: removed only while it holds nothing and
// no other program has it open. Nothing to do for the registry.
void discardNewHive(const std::optional<std::filesystem::path>& file);

// "no settings hive at PATH" when nothing is where openToolHive looks for the hive (the file
// named, or the current user's); empty while something is, and always for the registry.
std::string absentHive(const std::optional<std::filesystem::path>& file);

// Why a file could not be read or written: the step that failed ("open", "read", "create",
// "write") and the system's reason ("No such file or directory"). Empty `reason` on success.
struct FileError {
    std::string step;
    std::string reason;
    bool failed() const { return !reason.empty(); }
};

// Reads the whole file into *bytes, refusing one larger than `limit` bytes.
FileError readWholeFile(const std::filesystem::path& file, std::size_t limit, std::string* bytes);

// Creates or replaces `file` with exactly `bytes`. Where the system allows, an existing file
// is replaced only once the new one is whole, and keeps its read, write and execute
// permissions, never a setuid, setgid or sticky bit. A symbolic link is written through: the
// file it ends at gets the bytes (created when missing), and the link stays.
FileError writeWholeFile(const std::filesystem::path& file, std::string_view bytes);

// Hands each piece of a file's bytes to the file being written.
using FilePieceWriter = std::function<void(std::string_view)>;

// As writeWholeFile, with the bytes that `fill` hands, piece by piece, to the writer it is
// given, so that they need not all be held at once. When `fill` returns false it has given up:
// the file is left as it was and the result tells no failure. When the file cannot be created,
// `fill` may not have been called at all.
FileError writeFileFrom(const std::filesystem::path& file,
                        const std::function<bool(const FilePieceWriter&)>& fill);

}  // namespace lreset
