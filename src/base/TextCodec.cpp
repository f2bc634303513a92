// SPDX-License-Identifier: MIT
#include "TextCodec.h"

namespace lreset {

namespace {

// The UTF-16 surrogate halves: they are not characters, so no well-formed UTF-8 sequence may
// decode to one, and in UTF-16 they are valid only as a high-low pair.
bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

}  // namespace

std::optional<char32_t> nextUtf8(std::string_view text, std::size_t* pos) {
    std::size_t at = *pos;
    if (at >= text.size()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        *pos = at + 1;
        return lead;
    }
    // The lead byte gives the length: 110xxxxx starts 2 bytes, 1110xxxx 3 and 11110xxx 4. A
    // continuation byte (10xxxxxx) or a byte from 0xF8 up cannot start a character and falls to
    // the last branch.
    std::size_t length = 0;
    char32_t c = 0;
    // The lowest code point that needs this length; anything below it is an overlong form. For
    // example, C0 80 decodes to 0, below 0x80, and is refused.
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1Fu;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0Fu;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07u;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    // Safe from wrapping because at < text.size() was checked above.
    if (text.size() - at < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto follow = static_cast<unsigned char>(text[at + i]);
        if ((follow & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (follow & 0x3Fu);
    }
    // F4 90 80 80 decodes to 0x110000 and ED A0 80 to 0xD800; both are refused here.
    if (c < smallest || c > 0x10FFFF || isSurrogate(c)) {
        return std::nullopt;
    }
    *pos = at + length;
    return c;
}

std::optional<char32_t> nextUtf16(std::string_view bytes, bool bigEndian, std::size_t* pos) {
    auto unitAt = [&](std::size_t at) -> std::optional<char32_t> {
        // The first test stops size - at from wrapping when *pos + 2 lies past the end.
        if (at > bytes.size() || bytes.size() - at < 2) {
            return std::nullopt;
        }
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? static_cast<char32_t>((first << 8) | second)
                         : static_cast<char32_t>((second << 8) | first);
    };
    const std::optional<char32_t> unit = unitAt(*pos);
    if (!unit) {
        return std::nullopt;
    }
    if (!isSurrogate(*unit)) {
        *pos += 2;
        return unit;
    }
    // A unit from 0xDC00 to 0xDFFF is a low surrogate with no high one before it.
    if (*unit >= 0xDC00) {
        return std::nullopt;
    }
    const std::optional<char32_t> low = unitAt(*pos + 2);
    if (!low || *low < 0xDC00 || *low > 0xDFFF) {
        return std::nullopt;
    }
    *pos += 4;
    // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
}

void appendUtf8(char32_t c, std::string* out) {
    auto put = [out](char32_t byte) { out->push_back(static_cast<char>(byte)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

void appendUtf16Le(char32_t c, std::vector<std::uint8_t>* out) {
    auto putUnit = [out](char32_t unit) {
        out->push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out->push_back(static_cast<std::uint8_t>(unit >> 8));
    };
    if (c < 0x10000) {
        putUnit(c);
    } else {
        const char32_t offset = c - 0x10000;
        // Reverses nextUtf16: 0x1F600 gives offset 0xF600, whose top ten bits 0x3D make D83D and
        // low ten bits 0x200 make DE00.
        putUnit(0xD800 + (offset >> 10));
        putUnit(0xDC00 + (offset & 0x3FF));
    }
}

std::optional<std::vector<std::uint8_t>> utf8ToUtf16Le(std::string_view utf8) {
    std::vector<std::uint8_t> bytes;
    // No character grows by more than this: one to three UTF-8 bytes become two bytes, and four
    // become four.
    bytes.reserve(utf8.size() * 2);
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::optional<char32_t> c = nextUtf8(utf8, &pos);
        if (!c) {
            // The first malformed character ends the conversion, and the bytes built so far are
            // dropped.
            return std::nullopt;
        }
        appendUtf16Le(*c, &bytes);
    }
    return bytes;
}

bool isUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Texts are mostly ASCII, and may be gigabytes long: such runs are skipped a byte at a
        // time without decoding.
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        if (!nextUtf8(text, &pos)) {
            return false;
        }
    }
    return true;
}

}  // namespace lreset
