// SPDX-License-Identifier: MIT
#include "ConsoleBuffer.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "TextCodec.h"

namespace lreset {

namespace {

// Consoles of older Windows refuse single writes much past 64 KiB.
constexpr std::size_t kMaxWrite = 8192;

// How many bytes the UTF-8 character that starts with `lead` takes, or 0 when no character
// starts with it.
std::size_t utf8Length(unsigned char lead) {
    // 0xC0 and 0xC1 are excluded because they can only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    // Leads above 0xF4 would encode code points past U+10FFFF, so they return 0.
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Whether `rest`, which holds no whole character, is the start of one whose bytes have not all
// come yet.
bool unfinished(std::string_view rest) {
    // Example: a buffer ending in E2 82, the first two of three bytes, gives length 3 and size 2,
    // with 82 a continuation byte, so the bytes are kept. E2 41 gives false, because 41 is not a
    // continuation byte.
    const std::size_t length = utf8Length(static_cast<unsigned char>(rest.front()));
    if (length == 0 || rest.size() >= length) {
        return false;
    }
    return std::all_of(rest.begin() + 1, rest.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
}

// Example: U+1F600 becomes 0xF600 after the subtraction, giving 0xD800+0x3D = 0xD83D and
// 0xDC00+0x200 = 0xDE00.
void appendWide(char32_t c, std::wstring* out) {
    if (c < 0x10000) {
        out->push_back(static_cast<wchar_t>(c));
        return;
    }
    c -= 0x10000;
    out->push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
    out->push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
}

}  // namespace

ConsoleBuffer::ConsoleBuffer(void* console) : console_(console) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

ConsoleBuffer::~ConsoleBuffer() {
    writeBuffered();
}

// The flush leaves at most three kept bytes, so after it there is always room at pptr() for `c`.
// Returning eof on a failed flush makes the stream fail.
ConsoleBuffer::int_type ConsoleBuffer::overflow(int_type c) {
    if (!writeBuffered()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int ConsoleBuffer::sync() {
    return writeBuffered() ? 0 : -1;
}

bool ConsoleBuffer::writeBuffered() {
    const std::string_view text(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    std::wstring wide;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // The loop can only end because a successful nextUtf8 moves `pos` past the character it
        // read.
        if (const std::optional<char32_t> c = nextUtf8(text, &pos)) {
            appendWide(*c, &wide);
        } else if (unfinished(text.substr(pos))) {
            // `pos` stays at the unfinished character's first byte, so the code below keeps it.
            break;
        } else {
            // One U+FFFD replaces a single byte, and decoding resumes at the byte after it. A
            // following ASCII byte is therefore still shown.
            wide.push_back(L'\xFFFD');
            ++pos;
        }
    }
    for (std::size_t at = 0; at < wide.size();) {
        std::size_t piece = std::min(kMaxWrite, wide.size() - at);
        // Example: with 9000 units and a high surrogate at index 8191, the first write takes 8191
        // units and the next one starts with the whole pair.
        if (at + piece < wide.size() && wide[at + piece - 1] >= 0xD800 &&
            wide[at + piece - 1] <= 0xDBFF) {
            --piece;  // a surrogate pair stays in one write
        }
        const DWORD count = static_cast<DWORD>(piece);
        DWORD written = 0;
        // A partial write advances `at` only by `written`. Zero written is treated as failure so
        // the loop cannot spin.
        if (!WriteConsoleW(static_cast<HANDLE>(console_), wide.data() + at, count, &written,
                           nullptr) ||
            written == 0) {
            // On failure the buffered bytes are dropped, so later writes start from an empty
            // buffer.
            setp(buffer_, buffer_ + sizeof buffer_);
            return false;
        }
        at += written;
    }
    const std::size_t kept = text.size() - pos;
    // memmove, because the kept bytes and the buffer's start can overlap within the same array.
    std::memmove(buffer_, text.data() + pos, kept);
    setp(buffer_, buffer_ + sizeof buffer_);
    // Placing pptr() after the kept bytes lets the next bytes written complete that character.
    pbump(static_cast<int>(kept));
    return true;
}

}  // namespace lreset
