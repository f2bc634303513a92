// SPDX-License-Identifier: MIT
#include "RegTextReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "Hive.h"
#include "KeyPath.h"
#include "RegName.h"
#include "ShownText.h"
#include "TextCodec.h"

namespace lreset {

namespace {

constexpr std::string_view kUnicodeHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kAnsiHeader = "REGEDIT4";

// Carries a refusal from wherever it is found out to parseRegText.
struct Refusal {
    std::size_t line;
    std::string message;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    return s;
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::string_view trim(std::string_view s) {
    return trimRight(trimLeft(s));
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::uint32_t hexValue(std::string_view digits) {
    std::uint32_t value = 0;
    for (char c : digits) {
        const auto digit = static_cast<std::uint32_t>(
            c <= '9' ? c - '0' : (c <= 'F' ? c - 'A' + 10 : c - 'a' + 10));
        value = (value << 4) | digit;
    }
    return value;
}

bool allHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), isHexDigit);
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char p, char c) {
               return p == ((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
           });
}

// A short excerpt of offending text for a message, safe to show on a terminal.
std::string excerpt(std::string_view s) {
    return shownText(s, 16);
}

// The line that holds byte `offset` of `text`, counted from 1 as LineCursor counts.
std::size_t lineOf(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        const bool crBeforeLf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if ((text[i] == '\n' || text[i] == '\r') && !crBeforeLf) {
            ++line;
        }
    }
    return line;
}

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
            throw Refusal{lineOf(text, text.size()), "text is not valid UTF-16"};
        }
        appendUtf8(*c, &text);
    }
    return text;
}

// The character that byte `b` stands for in code page 1252, which Windows and Wine use for
// the 8-bit text of a REGEDIT4 file on Western systems. Its five unassigned bytes map to the
// control characters of the same number, as Windows maps them.
char32_t windows1252(std::uint8_t b) {
    static constexpr std::array<char16_t, 32> kHigh = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : b;
}

// The text of 8-bit `bytes`: `bytes` themselves when they are UTF-8 already, else their
// decoding, kept in *decoded.
std::string_view decode8Bit(std::string_view bytes, std::string* decoded) {
    if (isUtf8(bytes)) {
        return bytes;
    }
    if (!bytes.starts_with(kAnsiHeader)) {
        std::size_t pos = 0;
        while (nextUtf8(bytes, &pos)) {
        }
        throw Refusal{lineOf(bytes, pos), "text is not valid UTF-8"};
    }
    // An old 8-bit export, written in the Windows code page.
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

// The text as UTF-8, whatever encoding it came in: a part of `bytes` when they are UTF-8
// already (the reader then makes no copy), else their decoding, kept in *decoded.
std::string_view decode(std::string_view bytes, std::string* decoded) {
    std::string_view text;
    if (bytes.starts_with("\xFF\xFE")) {
        *decoded = decodeUtf16(bytes.substr(2), false);
        text = *decoded;
    } else if (bytes.starts_with("\xFE\xFF")) {
        *decoded = decodeUtf16(bytes.substr(2), true);
        text = *decoded;
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        text = decode8Bit(bytes.substr(3), decoded);
    } else if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0') {
        *decoded = decodeUtf16(bytes, false);
        text = *decoded;
    } else {
        text = decode8Bit(bytes, decoded);
    }
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        throw Refusal{lineOf(text, nul), "NUL character in the text"};
    }
    return text;
}

std::string notRegistryFile() {
    return "not a registry file: the first line must be \"" + std::string(kUnicodeHeader) +
           "\" or \"" + std::string(kAnsiHeader) + "\"";
}

// Hands out the lines of a text one at a time, without their line ends.
class LineCursor {
  public:
    explicit LineCursor(std::string_view text) : text_(text) {}

    bool next(std::string_view* line) {
        if (pos_ >= text_.size()) {
            return false;
        }
        const std::size_t end = std::min(text_.find_first_of("\r\n", pos_), text_.size());
        *line = text_.substr(pos_, end - pos_);
        pos_ = end;
        if (pos_ < text_.size()) {
            pos_ +=
                (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ? 2 : 1;
        }
        ++number_;
        return true;
    }

    // The number of the line `next` handed out last, counted from 1.
    std::size_t number() const { return number_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t number_ = 0;
};

class Reader {
  public:
    Reader(std::string_view text, const RegOperationSink& sink) : lines_(text), sink_(sink) {}

    // False when the sink asked to stop.
    bool read() {
        readHeader();
        std::string_view raw;
        while (!stopped_ && lines_.next(&raw)) {
            const std::string_view line = trim(raw);
            if (line.empty() || line.front() == ';') {
                continue;
            }
            if (line.front() == '[') {
                readKeyLine(line);
            } else if (line.front() == '"' || line.front() == '@') {
                readValueLine(line);
            } else {
                refuse("unexpected text \"" + excerpt(line) +
                       "\": expected [KEY], \"name\"=value, @=value or a ; comment");
            }
        }
        return !stopped_;
    }

    // Reads the text as the data of one value alone, as it stands after '=' in a value line.
    RegOperation readLoneData() {
        RegOperation op;
        op.kind = RegOperation::Kind::kSetValue;
        std::string_view data;
        lines_.next(&data);
        readData(trim(data), &op);
        if (std::string_view more; lines_.next(&more)) {
            refuse("value data must be one line");
        }
        return op;
    }

  private:
    enum class Section { kNone, kKey, kDeletedKey };

    void emit(RegOperation&& op) { stopped_ = !sink_(std::move(op)); }

    [[noreturn]] void refuse(std::string message) const {
        throw Refusal{lines_.number(), std::move(message)};
    }

    void readHeader() {
        std::string_view first;
        const std::string_view header = lines_.next(&first) ? trim(first) : std::string_view{};
        if (header == kUnicodeHeader) {
            ansi_ = false;
        } else if (header == kAnsiHeader) {
            ansi_ = true;
        } else {
            throw Refusal{1, notRegistryFile()};
        }
    }

    void readKeyLine(std::string_view line) {
        if (line.back() != ']' || line.size() < 2) {
            refuse("a key line must end with ']'");
        }
        std::string_view inner = line.substr(1, line.size() - 2);
        const bool remove = !inner.empty() && inner.front() == '-';
        if (remove) {
            inner.remove_prefix(1);
        }
        KeyPathResult key = parseRootedKeyPath(inner);
        if (!key.ok()) {
            refuse(key.error);
        }
        if (remove && key.path.empty()) {
            refuse("HKEY_CURRENT_USER itself cannot be deleted");
        }
        RegOperation op;
        op.kind = remove ? RegOperation::Kind::kDeleteKey : RegOperation::Kind::kCreateKey;
        op.line = lines_.number();
        op.keyPath = std::move(key.path);
        emit(std::move(op));
        section_ = remove ? Section::kDeletedKey : Section::kKey;
    }

    void readValueLine(std::string_view line) {
        if (section_ == Section::kNone) {
            refuse("value line before any [KEY] line");
        }
        if (section_ == Section::kDeletedKey) {
            refuse("value line under a key deletion [-KEY]");
        }
        RegOperation op;
        op.line = lines_.number();
        std::size_t pos = 1;
        if (line.front() == '"') {
            op.valueName = readQuoted(line, &pos);
            if (checkValueName(op.valueName) != RegStatus::kSuccess) {
                refuse("value name longer than " + std::to_string(kMaxValueNameLength) +
                       " characters");
            }
        }
        std::string_view rest = trimLeft(line.substr(pos));
        if (rest.empty() || rest.front() != '=') {
            refuse("expected '=' after the value name");
        }
        rest = trimLeft(rest.substr(1));
        if (rest == "-") {
            op.kind = RegOperation::Kind::kDeleteValue;
        } else {
            op.kind = RegOperation::Kind::kSetValue;
            readData(rest, &op);
        }
        emit(std::move(op));
    }

    void readData(std::string_view data, RegOperation* op) {
        if (!data.empty() && data.front() == '"') {
            std::size_t pos = 1;
            op->type = kRegSz;
            op->data = quotedUtf16(data, &pos);
            if (pos != data.size()) {
                refuse("unexpected text after the closing quote");
            }
        } else if (startsWithNoCase(data, "dword:")) {
            const std::string_view digits = data.substr(6);
            if (digits.empty() || !allHex(digits)) {
                refuse("dword value needs 1 to 8 hex digits");
            }
            if (digits.size() > 8) {
                refuse("dword value needs at most 8 hex digits");
            }
            const std::uint32_t value = hexValue(digits);
            op->type = kRegDword;
            const std::array<std::uint8_t, 4> bytes = dwordBytes(value);
            op->data.assign(bytes.begin(), bytes.end());
        } else if (startsWithNoCase(data, "hex")) {
            op->type = readHexType(data.substr(3), &data);
            op->data = readHexBytes(data);
            const bool stringType =
                op->type == kRegSz || op->type == kRegExpandSz || op->type == kRegMultiSz;
            if (ansi_ && stringType) {
                refuseIfLarge(op->data.size() * 2);
                op->data = widened(op->data);
            }
        } else {
            refuse("unknown value data \"" + excerpt(data) +
                   "\": expected \"text\", dword:, hex:, hex(N): or -");
        }
    }

    // Data no hive holds is refused as soon as it is known, before it is all made.
    void refuseIfLarge(std::size_t size) const {
        if (size > kMaxValueSize) {
            refuse("value data of more than " + std::to_string(kMaxValueSize) +
                   " bytes, which no value holds");
        }
    }

    // Reads "(N):" or ":" after "hex" and leaves *rest at the bytes.
    std::uint32_t readHexType(std::string_view afterHex, std::string_view* rest) {
        std::uint32_t type = kRegBinary;
        if (!afterHex.empty() && afterHex.front() == '(') {
            const std::size_t close = afterHex.find(')');
            const std::string_view digits =
                afterHex.substr(1, close == std::string_view::npos ? 0 : close - 1);
            if (close == std::string_view::npos || digits.empty() || digits.size() > 8 ||
                !allHex(digits)) {
                refuse("bad type in hex(N): N is 1 to 8 hex digits");
            }
            type = hexValue(digits);
            afterHex.remove_prefix(close + 1);
        }
        if (afterHex.empty() || afterHex.front() != ':') {
            refuse("expected ':' after hex or hex(N)");
        }
        *rest = afterHex.substr(1);
        return type;
    }

    // How many bytes the hex data that starts with `first` can hold at most, counted without
    // reading it: one more than its commas, on this line and the lines it continues onto.
    std::size_t hexBytesAhead(std::string_view first) const {
        LineCursor ahead = lines_;
        std::string_view piece = trimRight(first);
        std::size_t commas = 0;
        for (;;) {
            commas += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), ','));
            std::string_view next;
            if (piece.empty() || piece.back() != '\\' || !ahead.next(&next)) {
                return commas + 1;
            }
            piece = trimRight(next);
        }
    }

    // Reads comma-separated hex bytes, following '\' continuations onto the next lines. The
    // bytes read as if the lines' pieces (trimmed, without their '\') were one text split at
    // its commas, a byte's digits even running on from one line to the next; they are read
    // piece by piece, since the data of one value may be most of a gigabyte of text.
    std::vector<std::uint8_t> readHexBytes(std::string_view first) {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(std::min(hexBytesAhead(first), kMaxValueSize + 1));
        HexItem item;
        bool anyText = false;
        std::size_t items = 0;
        // A bad byte is told only once the data is known to end within the text, as a
        // reader that first joined the lines would tell it.
        std::optional<Refusal> bad;
        std::string_view piece = trimRight(first);
        for (bool more = true; more;) {
            more = !piece.empty() && piece.back() == '\\';
            if (more) {
                piece = trimRight(piece.substr(0, piece.size() - 1));
            }
            anyText = anyText || !trim(piece).empty();
            for (std::size_t i = 0; !bad && i < piece.size(); ++i) {
                const char c = piece[i];
                // Most of it is "xx," as export writes it: such a byte is taken whole.
                if (item.line == 0 && i + 2 < piece.size() && piece[i + 2] == ',' &&
                    isHexDigit(c) && isHexDigit(piece[i + 1])) {
                    bytes.push_back(static_cast<std::uint8_t>(hexValue(piece.substr(i, 2))));
                    ++items;
                    i += 2;
                    continue;
                }
                if (item.line == 0) {
                    item.line = lines_.number();
                }
                if (c == ',') {
                    bad = item.end(items++ == 0 ? Where::kFirst : Where::kMiddle, &bytes);
                    item = HexItem{};
                } else {
                    item.add(c);
                }
            }
            refuseIfLarge(bytes.size());
            std::string_view next;
            if (more && !lines_.next(&next)) {
                refuse("hex data continues past the end of the text");
            }
            piece = trim(next);
        }
        if (anyText && !bad) {
            bad = item.end(items == 0 ? Where::kFirst : Where::kLast, &bytes);
        }
        if (bad) {
            throw *bad;
        }
        return bytes;
    }

    enum class Where { kFirst, kMiddle, kLast };

    // What stands between two commas of hex data. Only its start is kept: enough to read a
    // byte, and to show what is wrong with anything longer.
    struct HexItem {
        static constexpr std::size_t kKept = 80;  // more than 16 characters of any width

        std::size_t line = 0;           // of its first character, comma included
        std::string head;               // from its first non-blank character
        std::size_t length = 0;         // characters from the first non-blank one
        std::size_t trimmedLength = 0;  // the same, up to the last non-blank one

        void add(char c) {
            if (length == 0 && isBlank(c)) {
                return;
            }
            ++length;
            if (!isBlank(c)) {
                trimmedLength = length;
            }
            if (head.size() < kKept) {
                head.push_back(c);
            }
        }

        // Appends the byte, or says what is wrong with it.
        std::optional<Refusal> end(Where where, std::vector<std::uint8_t>* bytes) const {
            const std::string_view text =
                std::string_view(head).substr(0, std::min(trimmedLength, head.size()));
            if (trimmedLength == 0) {
                if (where == Where::kLast) {
                    return std::nullopt;  // a comma after the last byte
                }
                return Refusal{line, "empty byte in hex data (two commas in a row)"};
            }
            if (trimmedLength > 2 || !allHex(text)) {
                return Refusal{line, "bad byte \"" + excerpt(text) +
                                         "\" in hex data: a byte is 1 or 2 hex digits"};
            }
            bytes->push_back(static_cast<std::uint8_t>(hexValue(text)));
            return std::nullopt;
        }
    };

    // Walks quoted text whose opening quote is just before *pos, handing each run of plain
    // characters to `plain` and each escaped character to `escaped`; leaves *pos after the
    // closing quote.
    template <class Plain, class Escaped>
    void walkQuoted(std::string_view line, std::size_t* pos, Plain&& plain,
                    Escaped&& escaped) const {
        // Not find_first_of, which tests each character against the set by a library call.
        const auto special = [line](std::size_t from) {
            for (std::size_t i = from; i < line.size(); ++i) {
                if (line[i] == '"' || line[i] == '\\') {
                    return i;
                }
            }
            return std::string_view::npos;
        };
        std::size_t start = *pos;
        for (std::size_t i = special(start); i != std::string_view::npos; i = special(start)) {
            plain(line.substr(start, i - start));
            if (line[i] == '"') {
                *pos = i + 1;
                return;
            }
            if (i + 1 == line.size()) {
                break;
            }
            switch (line[i + 1]) {
                case '\\':
                case '"':
                    escaped(line[i + 1]);
                    break;
                case 'n':
                    escaped('\n');
                    break;
                case 'r':
                    escaped('\r');
                    break;
                case '0':
                    escaped('\0');
                    break;
                default:
                    refuse("a backslash in quoted text must be followed by \\, \", n, r or 0");
            }
            start = i + 2;
        }
        refuse("unterminated quoted text: the closing '\"' is missing");
    }

    // Reads quoted text whose opening quote is just before *pos; leaves *pos after the closing
    // quote.
    std::string readQuoted(std::string_view line, std::size_t* pos) const {
        std::string text;
        walkQuoted(
            line, pos, [&text](std::string_view run) { text += run; },
            [&text](char c) { text += c; });
        return text;
    }

    // Quoted text as a REG_SZ stores it: UTF-16 LE and a terminating NUL, made at its exact
    // size. Text that is not UTF-8 (a command-line argument may be anything) stores nothing
    // but the NUL.
    std::vector<std::uint8_t> quotedUtf16(std::string_view line, std::size_t* pos) const {
        const std::size_t start = *pos;
        std::size_t units = 0;
        bool utf8 = true;
        walkQuoted(
            line, pos,
            [&](std::string_view run) {
                for (std::size_t at = 0; utf8 && at < run.size();) {
                    if (static_cast<unsigned char>(run[at]) < 0x80) {
                        ++units;
                        ++at;
                        continue;
                    }
                    const std::optional<char32_t> c = nextUtf8(run, &at);
                    utf8 = c.has_value();
                    units += c && *c >= 0x10000 ? 2 : 1;
                }
            },
            [&units](char) { ++units; });
        std::vector<std::uint8_t> data;
        if (utf8) {
            refuseIfLarge(units * 2 + 2);
            data.reserve(units * 2 + 2);
            std::size_t from = start;
            walkQuoted(
                line, &from,
                [&data](std::string_view run) {
                    for (std::size_t at = 0; at < run.size();) {
                        if (static_cast<unsigned char>(run[at]) < 0x80) {
                            data.push_back(static_cast<std::uint8_t>(run[at++]));
                            data.push_back(0);
                            continue;
                        }
                        appendUtf16Le(*nextUtf8(run, &at), &data);
                    }
                },
                [&data](char c) { appendUtf16Le(static_cast<unsigned char>(c), &data); });
        }
        data.insert(data.end(), {0, 0});
        return data;
    }

    // 8-bit characters of the Windows code page as UTF-16 LE.
    static std::vector<std::uint8_t> widened(const std::vector<std::uint8_t>& narrow) {
        std::vector<std::uint8_t> wide;
        wide.reserve(narrow.size() * 2);
        for (std::uint8_t b : narrow) {
            appendUtf16Le(windows1252(b), &wide);
        }
        return wide;
    }

    LineCursor lines_;
    const RegOperationSink& sink_;
    bool stopped_ = false;
    bool ansi_ = false;
    Section section_ = Section::kNone;
};

}  // namespace

std::optional<RegTextError> decodeRegText(std::string* bytes) {
    try {
        std::string decoded;
        const std::string_view text = decode(*bytes, &decoded);
        // Read again, a text that starts with U+FEFF would lose it as a byte-order mark; it is
        // no registry file either way.
        if (text.starts_with("\xEF\xBB\xBF")) {
            throw Refusal{1, notRegistryFile()};
        }
        if (text.data() != bytes->data()) {
            if (text.data() == decoded.data()) {
                *bytes = std::move(decoded);
            } else {
                bytes->erase(0, static_cast<std::size_t>(text.data() - bytes->data()));
            }
        }
    } catch (Refusal& refusal) {
        return RegTextError{refusal.line, std::move(refusal.message)};
    }
    return std::nullopt;
}

std::optional<RegTextError> readRegText(std::string_view bytes, const RegOperationSink& sink) {
    try {
        std::string decoded;
        const std::string_view text = decode(bytes, &decoded);
        Reader(text, sink).read();
    } catch (Refusal& refusal) {
        return RegTextError{refusal.line, std::move(refusal.message)};
    }
    return std::nullopt;
}

RegParseResult parseRegText(std::string_view bytes) {
    RegParseResult result;
    result.error = readRegText(bytes, [&result](RegOperation&& op) {
        result.operations.push_back(std::move(op));
        return true;
    });
    if (result.error) {
        result.operations.clear();
    }
    return result;
}

RegValueDataResult parseRegValueData(std::string_view data) {
    RegValueDataResult result;
    try {
        const RegOperationSink none = [](RegOperation&&) { return false; };
        RegOperation op = Reader(data, none).readLoneData();
        result.type = op.type;
        result.data = std::move(op.data);
    } catch (Refusal& refusal) {
        result.error = std::move(refusal.message);
    }
    return result;
}

}  // namespace lreset
