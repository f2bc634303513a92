// SPDX-License-Identifier: MIT
// Key paths as lyrano-reg reads and writes them. Inside the tool a key is named by its path
// below HKEY_CURRENT_USER, names joined by single backslashes, "" for HKEY_CURRENT_USER itself
// ("Software\Lyrano\Lyro"). Outside it is written "HKEY_CURRENT_USER\Software\Lyrano\Lyro" in
// .reg text and "\Software\Lyrano\Lyro" in messages and on the command line.
//
// The hive holds only the current user's keys, so a path under any other root
// (HKEY_LOCAL_MACHINE, HKLM, ...) is refused, never mapped.
#pragma once

#include <string>
#include <string_view>

namespace lreset {

inline constexpr std::string_view kCurrentUserRoot = "HKEY_CURRENT_USER";

// A path read from text: `path` below HKEY_CURRENT_USER when `error` is empty, else `error`
// says what is wrong with the text, for a person to read.
struct KeyPathResult {
    std::string path;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Reads a path that names its root: "HKEY_CURRENT_USER\..." or the short "HKCU\..." (any
// case), or the root alone. Trailing backslashes are dropped. Each name is checked against the
// hive's limits (length, depth), so a path that passes can be created.
KeyPathResult parseRootedKeyPath(std::string_view text);

// A key path as a [KEY] line of .reg text names it, as Windows reads it: empty names in it (two
// backslashes in a row, one at the end) are passed over. `error` says why Windows skips the line
// (an unknown root, a name the registry cannot hold); `outsideCurrentUser` that the key is under
// another root of the registry, which Windows applies and the hive cannot hold.
struct RegKeyLinePath {
    std::string path;
    std::string error;
    bool outsideCurrentUser = false;
    bool ok() const { return error.empty(); }
};
RegKeyLinePath parseRegKeyLinePath(std::string_view text);

// Reads a path from the command line: "\Software\Lyrano" (from the root, as lreset writes
// paths), "\" for the root, or any form parseRootedKeyPath takes.
KeyPathResult parseKeyArgument(std::string_view text);

// "\Software\Lyrano" for a person, in a message: "\" for the root, and a path from outside
// escaped and shortened as shownText does.
std::string displayKeyPath(std::string_view path);

// "HKEY_CURRENT_USER\Software\Lyrano", as .reg text names keys.
std::string rootedKeyPath(std::string_view path);

// `path` extended by one subkey name.
std::string childKeyPath(std::string_view path, std::string_view name);

}  // namespace lreset
