// SPDX-License-Identifier: MIT
// Character-level conversions between the encodings lyrano-reg meets: UTF-8 (names and texts
// inside lreset, and the tool's default output), UTF-16 (how the registry stores strings and
// how regedit writes its files). Every decoder is strict: it refuses overlong forms, lone
// surrogates and code points above U+10FFFF instead of guessing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lreset {

// Decodes the character of `text` that starts at *pos and moves *pos past it. std::nullopt
// (and *pos unchanged) when no well-formed character starts there or *pos is at the end.
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t* pos);

// Decodes the UTF-16 character of `bytes` that starts at *pos (one unit, or a surrogate pair)
// and moves *pos past it. std::nullopt on a lone surrogate or fewer than two bytes left.
std::optional<char32_t> nextUtf16(std::string_view bytes, bool bigEndian, std::size_t* pos);

// Appends `c`, which must be a Unicode scalar value, in the named encoding.
void appendUtf8(char32_t c, std::string* out);
void appendUtf16Le(char32_t c, std::vector<std::uint8_t>* out);

// The UTF-16 LE bytes of `utf8`, or std::nullopt when it is not well-formed UTF-8.
std::optional<std::vector<std::uint8_t>> utf8ToUtf16Le(std::string_view utf8);

// Whether `text` is well-formed UTF-8 throughout.
bool isUtf8(std::string_view text);

}  // namespace lreset
