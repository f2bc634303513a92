// SPDX-License-Identifier: MIT
#include "RegTextDecoding.h"

#include <algorithm>
#include <array>
#include <optional>

#include "TextCodec.h"

namespace lreset {

std::size_t lineOfOffset(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        const bool crBeforeLf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if ((text[i] == '\n' || text[i] == '\r') && !crBeforeLf) {
            ++line;
        }
    }
    return line;
}

char32_t windows1252(std::uint8_t b) {
    static constexpr std::array<char16_t, 32> kHigh = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : b;
}

namespace {

// The ASCII character of the UTF-16 unit at `pos`, if it is one: the common case, taken
// without decoding.
std::optional<char> asciiUnit(std::string_view bytes, bool bigEndian, std::size_t pos) {
    if (bytes.size() - pos < 2) {
        return std::nullopt;
    }
    const char high = bytes[bigEndian ? pos : pos + 1];
    const char low = bytes[bigEndian ? pos + 1 : pos];
    if (high != 0 || static_cast<unsigned char>(low) >= 0x80) {
        return std::nullopt;
    }
    return low;
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
    // Measured first, so that the text is made at its exact size: a 1 GiB export must not
    // leave half a gigabyte of slack behind for the rest of the import.
    std::size_t size = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (const std::optional<char> ascii = asciiUnit(bytes, bigEndian, pos)) {
            ++size;
            pos += 2;
            continue;
        }
        const std::optional<char32_t> c = nextUtf16(bytes, bigEndian, &pos);
        if (!c) {
            size = 0;
            break;
        }
        size += *c < 0x80 ? 1 : *c < 0x800 ? 2 : *c < 0x10000 ? 3 : 4;
    }
    std::string text;
    text.reserve(size);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (const std::optional<char> ascii = asciiUnit(bytes, bigEndian, pos)) {
            text.push_back(*ascii);
            pos += 2;
            continue;
        }
        const std::optional<char32_t> c = nextUtf16(bytes, bigEndian, &pos);
        if (!c) {
            throw RegTextDecodingFailure{lineOfOffset(text, text.size()),
                                         "text is not valid UTF-16"};
        }
        appendUtf8(*c, &text);
    }
    return text;
}

// 8-bit text: itself when it is UTF-8, else its decoding from code page 1252 into *decoded.
std::string_view decodeEightBit(std::string_view bytes, std::string* decoded) {
    if (isUtf8(bytes)) {
        return bytes;
    }
    std::string& text = *decoded;
    text.reserve(static_cast<std::size_t>(bytes.size() +
                                          std::count_if(bytes.begin(), bytes.end(), [](char c) {
                                              return static_cast<std::uint8_t>(c) >= 0x80;
                                          }) * 2));
    for (char c : bytes) {
        appendUtf8(windows1252(static_cast<std::uint8_t>(c)), &text);
    }
    return text;
}

}  // namespace

DecodedRegText decodeRegBytes(std::string_view bytes, std::string* decoded) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        *decoded = decodeUtf16(bytes.substr(2), bytes[0] == '\xFE');
        return {*decoded, false};
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        // A text that says it is UTF-8 is taken at its word.
        const std::string_view text = bytes.substr(3);
        if (!isUtf8(text)) {
            std::size_t pos = 0;
            while (nextUtf8(text, &pos)) {
            }
            throw RegTextDecodingFailure{lineOfOffset(text, pos), "text is not valid UTF-8"};
        }
        return {text, true};
    }
    if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0') {
        // Windows reads a text without a mark as 8-bit, and finds no header in "W", NUL, ...
        throw RegTextDecodingFailure{
            1,
            "UTF-16 text without a byte-order mark, which Windows refuses too: save it as "
            "UTF-16 with its mark (\"Unicode\" in Notepad)"};
    }
    return {decodeEightBit(bytes, decoded), true};
}

}  // namespace lreset
