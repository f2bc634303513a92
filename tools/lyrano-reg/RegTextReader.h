// SPDX-License-Identifier: MIT
// Reads regedit's import format into RegOperations. What it takes:
//   - encodings: UTF-16 LE with a byte-order mark (what regedit writes), UTF-16 BE with a mark,
//     UTF-16 LE without a mark, and UTF-8 with or without a mark; a REGEDIT4 text that is not
//     UTF-8 is read in code page 1252, as Windows and Wine read it;
//   - the header "Windows Registry Editor Version 5.00" or "REGEDIT4" on the first line;
//   - CR LF, LF or CR line ends, blank lines, lines starting with ';' as comments, blanks around
//     a line and around '=';
//   - [KEY] and [-KEY] with KEY under HKEY_CURRENT_USER (or HKCU);
//   - "name"=... and @=... with "text" (escapes \\, \", and \n, \r, \0 as Wine writes them),
//     dword: (1 to 8 hex digits),
//     hex: and hex(N): (comma-separated bytes, continued on the next line after a final '\'),
//     and "name"=- to delete a value.
// Strings are stored as the registry stores them: UTF-16 LE with a terminating NUL. In a
// REGEDIT4 text the bytes of hex(1), hex(2) and hex(7) are 8-bit characters of that code page
// and are widened to UTF-16 the same way.
//
// The reader takes any bytes: it never recurses, keeps memory proportional to the input, and
// refuses what it does not understand with the line and the reason, and value data beyond
// kMaxValueSize (Hive.h) before it has made it. A text is only known to be
// well-formed once it has been read to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RegOperation.h"

namespace lreset {

struct RegTextError {
    std::size_t line = 0;  // counted from 1
    std::string message;   // what is wrong, for a person to read
};

struct RegParseResult {
    std::vector<RegOperation> operations;  // empty when `error` is set
    std::optional<RegTextError> error;
};

// Takes each operation as soon as it is read; returns false to stop the reading.
using RegOperationSink = std::function<bool(RegOperation&&)>;

// Reads `bytes` to the end (or until `sink` stops it), handing each operation to `sink` in
// order, and returns the first thing wrong with the text. The operations handed out before
// an error were well-formed, but the text as a whole is not: a caller that applied them must
// undo them.
std::optional<RegTextError> readRegText(std::string_view bytes, const RegOperationSink& sink);

// Turns `bytes`, in any encoding readRegText takes, into the same text in UTF-8 without a
// byte-order mark, in place; readRegText then reads it as it read `bytes`, without a copy. A
// caller that reads a text more than once thus decodes it once and keeps no second copy. On an
// error *bytes is left as it was.
std::optional<RegTextError> decodeRegText(std::string* bytes);

// The whole text as a list, or its first error and no operations.
RegParseResult parseRegText(std::string_view bytes);

struct RegValueDataResult {
    std::uint32_t type = 0;          // the registry type (RegType)
    std::vector<std::uint8_t> data;  // the bytes as the registry stores them
    std::string error;               // empty when the data was read
};

// Reads what stands after '=' in a value line ("text", dword:..., hex:..., hex(N):...), on one
// line, as a file in "Windows Registry Editor Version 5.00" form would give it.
RegValueDataResult parseRegValueData(std::string_view data);

}  // namespace lreset
