// SPDX-License-Identifier: MIT
// The encodings of .reg text, turned into UTF-8 for the reader: UTF-16 with a byte-order mark
// (LE, as regedit writes, or BE), UTF-8 with or without a mark (lyrano-reg's own text), and code
// page 1252 for 8-bit text that is not UTF-8, as Windows reads it on Western systems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lreset {

// A text that cannot be read at all: where, counted in lines from 1, and why.
struct RegTextDecodingFailure {
    std::size_t line;
    std::string message;
};

struct DecodedRegText {
    // The text as UTF-8: a part of the bytes given when they were UTF-8 already, else the
    // decoding kept in the `decoded` string the caller passed.
    std::string_view text;
    // Whether the file was 8-bit text (not UTF-16): the bytes of a REGEDIT4 file's hex(1),
    // hex(2) and hex(7) data are then characters of that code page.
    bool eightBit = false;
};

// Decodes `bytes`, or throws RegTextDecodingFailure.
DecodedRegText decodeRegBytes(std::string_view bytes, std::string* decoded);

// The character that byte `b` stands for in code page 1252. Its five unassigned bytes map to
// the control characters of the same number, as Windows maps them.
char32_t windows1252(std::uint8_t b);

// The line that holds byte `offset` of `text`, counted from 1 as the reader counts lines (CR LF,
// LF and CR each end one).
std::size_t lineOfOffset(std::string_view text, std::size_t offset);

}  // namespace lreset
