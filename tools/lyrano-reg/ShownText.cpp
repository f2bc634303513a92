// SPDX-License-Identifier: MIT
#include "ShownText.h"

#include <optional>

#include "TextCodec.h"

namespace lreset {

namespace {

// Writes exactly `digits` hex digits after `prefix`, most significant first, so bits above them
// are dropped: 0x1B with 2 digits gives "\x1b".
std::string hexEscape(std::string_view prefix, std::uint32_t value, int digits) {
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string out(prefix);
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out.push_back(kHex[(value >> shift) & 0x0F]);
    }
    return out;
}

// How one character appears: itself, or an escape when a terminal would act on it.
std::string shownCharacter(char32_t c) {
    switch (c) {
        case U'\n':
            return "\\n";
        case U'\r':
            return "\\r";
        case U'\t':
            return "\\t";
        case U'\0':
            return "\\0";
        default:
            break;
    }
    // C0 controls other than the four named above, and DEL, take two digits: ESC (0x1B) becomes
    // "\x1b".
    if (c < 0x20 || c == 0x7F) {
        return hexEscape("\\x", c, 2);
    }
    if (c >= 0x80 && c <= 0x9F) {
        return hexEscape("\\u", c, 4);
    }
    std::string out;
    appendUtf8(c, &out);
    return out;
}

}  // namespace

std::string shownText(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t shown = 0;  // characters in `out`, an escape counting as its length
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string piece;
        // A byte that does not start valid UTF-8 is escaped on its own, and `pos` moves past just
        // that byte.
        if (const std::optional<char32_t> c = nextUtf8(text, &pos)) {
            piece = shownCharacter(*c);
        } else {
            piece = hexEscape("\\x", static_cast<unsigned char>(text[pos]), 2);
            ++pos;
        }
        // A one-byte piece or a UTF-8 character counts as 1; an escape counts its bytes, so "\x1b"
        // counts 4.
        const std::size_t width =
            piece.size() == 1 || static_cast<unsigned char>(piece[0]) >= 0x80 ? 1 : piece.size();
        // The "…" comes on top of `limit`: "abcd" with limit 3 gives "abc…".
        if (shown + width > limit) {
            return out + "…";
        }
        out += piece;
        shown += width;
    }
    return out;
}

}  // namespace lreset
