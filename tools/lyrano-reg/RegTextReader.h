// SPDX-License-Identifier: MIT
// Reads .reg text as Windows' reg import reads it, into RegOperations. What Windows applies
// comes out as operations with the same bytes; each line Windows skips (and goes on) comes out
// as a remark saying why; a text Windows refuses as a whole is refused here too.
//   - encodings: see RegTextDecoding.h;
//   - the header "Windows Registry Editor Version 5.00" or "REGEDIT4" alone on the first line
//     (blanks before it allowed);
//   - CR LF, LF or CR line ends; blank lines; ';' and '#' comment lines; ';' comments after a
//     key line, a value and a continuation backslash;
//   - [KEY] and [-KEY] with KEY under HKEY_CURRENT_USER (or HKCU), empty names in the path
//     ignored; a key under another root of the registry refuses the text, since the hive holds
//     only the current user's keys;
//   - "name"=... and @=... with "text" (escapes \\, \", \n and \r; another escaped character
//     stands for itself, with a remark), dword: (1 to 8 hex digits), hex: and hex(N): (bytes
//     of 1 or 2 hex digits after a sign and 0x at will, continued on the next line after a
//     comma and a '\'), and "name"=- to delete a value; "dword" and "hex" in lower case only.
// Strings are stored as the registry stores them: UTF-16 LE ending in a NUL character, which
// hex(1), hex(2) and hex(7) data gains when it lacks one. The bytes of those in a REGEDIT4 text
// that is 8-bit are characters of its code page, widened to UTF-16.
//
// A NUL character ends the text: Windows reads nothing after it.
//
// The reader takes any bytes: it never recurses, keeps memory proportional to the input, and
// refuses value data beyond kMaxValueSize (Hive.h) before it has made it. A text is only known
// to be well-formed once it has been read to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RegOperation.h"
#include "RegTextDecoding.h"

namespace lreset {

// Why the text as a whole is refused: nothing of it may be applied.
struct RegTextError {
    std::size_t line = 0;  // counted from 1
    std::string message;   // what is wrong, for a person to read
};

// A line that Windows skips, or one it applies other than it reads (an unknown escape).
struct RegTextRemark {
    std::size_t line = 0;  // counted from 1
    std::string message;   // what Windows does with the line and why, for a person to read
    bool skipped = true;   // false: the line is applied all the same
    bool operator==(const RegTextRemark&) const = default;
};

// Takes each operation as soon as it is read; returns false to stop the reading.
using RegOperationSink = std::function<bool(RegOperation&&)>;
// Takes each remark as soon as it is known.
using RegRemarkSink = std::function<void(RegTextRemark&&)>;

// Reads `bytes` to the end (or until `sink` stops it), handing each operation to `sink` and
// each remark to `remarks` in the order of the text, and returns why the text is refused, if it
// is. The operations handed out before such a refusal were what Windows would apply, but the
// text as a whole is not: a caller that applied them must undo them.
std::optional<RegTextError> readRegText(std::string_view bytes, const RegOperationSink& sink,
                                        const RegRemarkSink& remarks = {});

// Turns `bytes`, in any encoding readRegText takes, into the same text in UTF-8 without a
// byte-order mark, in place, and tells in *eightBit whether it was 8-bit text; readRegText
// then reads DecodedRegText{*bytes, *eightBit} as it read `bytes`, without a copy. A caller that
// reads a text more than once thus decodes it once and keeps no second copy. On an error *bytes
// is left as it was.
std::optional<RegTextError> decodeRegText(std::string* bytes, bool* eightBit);

// readRegText on a text that decodeRegText gave.
std::optional<RegTextError> readRegText(DecodedRegText text, const RegOperationSink& sink,
                                        const RegRemarkSink& remarks = {});

struct RegParseResult {
    std::vector<RegOperation> operations;  // what Windows applies; empty when `error` is set
    std::vector<RegTextRemark> remarks;
    std::optional<RegTextError> error;
};

// The whole text as lists.
RegParseResult parseRegText(std::string_view bytes);

struct RegValueDataResult {
    std::uint32_t type = 0;          // the registry type (RegType)
    std::vector<std::uint8_t> data;  // the bytes as the registry stores them
    std::string error;               // empty when the data was read
};

// Reads what stands after '=' in a value line ("text", dword:..., hex:..., hex(N):...), on one
// line, as a UTF-16 file in "Windows Registry Editor Version 5.00" form would give it.
RegValueDataResult parseRegValueData(std::string_view data);

}  // namespace lreset
