// SPDX-License-Identifier: MIT
// The grammar below is Windows' reg import as it behaves, line by line: what it applies, what
// it skips and goes on, what makes it refuse a file. Each line it skips leaves a remark; the
// reader then goes on as Windows does, so that a caller may apply exactly what Windows applies.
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

// Carries a refusal of the whole text from wherever it is found out to readRegText.
struct Refusal {
    std::size_t line;
    std::string message;
};

// Carries the reason a line is skipped from wherever it is found out to the line's reading.
struct LineSkip {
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

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::uint32_t hexDigitValue(char c) {
    return static_cast<std::uint32_t>(c <= '9' ? c - '0'
                                               : (c <= 'F' ? c - 'A' + 10 : c - 'a' + 10));
}

// Whether what follows `pos` on the line is nothing, blanks, or blanks and a ';' comment.
bool onlyCommentFrom(std::string_view line, std::size_t pos) {
    const std::string_view rest = trimLeft(line.substr(std::min(pos, line.size())));
    return rest.empty() || rest.front() == ';';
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

// The text up to its first NUL character, where Windows stops reading; and the line of that
// NUL when anything but blanks and line ends follows it, which Windows leaves unread.
std::pair<std::string_view, std::size_t> beforeNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos) {
        return {text, 0};
    }
    const std::string_view after = text.substr(nul);
    const bool more =
        after.find_first_not_of(std::string_view(" \t\r\n\0\x1A", 6)) != std::string_view::npos;
    return {text.substr(0, nul), more ? lineOfOffset(text, nul) : 0};
}

class Reader {
  public:
    Reader(DecodedRegText text, const RegOperationSink& sink, const RegRemarkSink& remarks)
        : Reader(beforeNul(text.text), text.eightBit, sink, remarks) {}

    void read() {
        readHeader();
        std::string_view raw;
        while (!stopped_ && lines_.next(&raw)) {
            try {
                readLine(trimLeft(raw));
                if (!note_.empty()) {
                    remark(line_, std::exchange(note_, {}), false);
                }
            } catch (LineSkip& skip) {
                // What the line would have been read as no longer matters.
                note_.clear();
                remark(line_, std::move(skip.message), true);
            }
        }
        if (!stopped_ && nulLine_ != 0) {
            remark(nulLine_,
                   "a NUL character, after which Windows reads nothing: the rest of the text is "
                   "skipped",
                   true);
        }
    }

    // Reads the text as the data of one value alone, as it stands after '=' in a value line.
    RegOperation readLoneData() {
        RegOperation op;
        op.kind = RegOperation::Kind::kSetValue;
        std::string_view data;
        lines_.next(&data);
        line_ = lines_.number();
        readData(trimLeft(data), &op);
        if (std::string_view more; lines_.next(&more)) {
            throw LineSkip{"value data must be one line"};
        }
        return op;
    }

  private:
    Reader(std::pair<std::string_view, std::size_t> text, bool eightBit,
           const RegOperationSink& sink, const RegRemarkSink& remarks)
        : lines_(text.first),
          sink_(sink),
          remarks_(remarks),
          eightBit_(eightBit),
          nulLine_(text.second) {}

    // Where values go: a key, or nowhere (before any key, under a deletion, under a key line
    // that was skipped), which skips them.
    enum class Section { kNone, kKey, kDeletedKey, kSkippedKey };

    void emit(RegOperation&& op) { stopped_ = !sink_(std::move(op)); }

    void remark(std::size_t line, std::string message, bool skipped) {
        if (remarks_) {
            remarks_(RegTextRemark{line, std::move(message), skipped});
        }
    }

    [[noreturn]] void refuse(std::string message) const {
        throw Refusal{lines_.number(), std::move(message)};
    }

    void readHeader() {
        std::string_view first;
        const std::string_view header = lines_.next(&first) ? trimLeft(first) : std::string_view{};
        if (header == kUnicodeHeader) {
            ansi_ = false;
        } else if (header == kAnsiHeader) {
            ansi_ = true;
        } else {
            throw Refusal{1, notRegistryFile()};
        }
    }

    void readLine(std::string_view line) {
        line_ = lines_.number();
        // An end-of-file mark of old editors (Ctrl-Z) holds nothing to apply.
        if (line.empty() || line.front() == ';' || line.front() == '#' || line == "\x1A") {
            return;
        }
        if (line.front() == '[') {
            readKeyLine(line);
        } else if (line.front() == '"' || line.front() == '@') {
            readValueLine(line);
        } else {
            throw LineSkip{"skipped: \"" + excerpt(line) +
                           "\" is not a [KEY] line, a \"name\"=value line or a comment"};
        }
    }

    void readKeyLine(std::string_view line) {
        // The key is all up to the last ']'; anything after it is not read.
        const std::size_t close = line.rfind(']');
        if (close == std::string_view::npos) {
            // Windows then keeps the values that follow in the key before (so here too).
            throw LineSkip{"skipped: a key line without its closing ']'"};
        }
        if (line.size() > 1 && isBlank(line[1])) {
            throw LineSkip{"skipped: a blank right after the '[' of a key line"};
        }
        std::string_view inner = line.substr(1, close - 1);
        const bool remove = !inner.empty() && inner.front() == '-';
        if (remove) {
            inner.remove_prefix(1);
        }
        // Every value up to the next key line goes with this one if it is skipped.
        section_ = Section::kSkippedKey;
        skippedKeyLine_ = line_;
        RegKeyLinePath key = parseRegKeyLinePath(inner);
        if (key.outsideCurrentUser) {
            refuse(key.error);
        }
        if (!key.ok()) {
            throw LineSkip{"skipped with its values: " + key.error};
        }
        if (remove && key.path.empty()) {
            throw LineSkip{"skipped with its values: HKEY_CURRENT_USER itself cannot be deleted"};
        }
        RegOperation op;
        op.kind = remove ? RegOperation::Kind::kDeleteKey : RegOperation::Kind::kCreateKey;
        op.line = line_;
        op.keyPath = std::move(key.path);
        section_ = remove ? Section::kDeletedKey : Section::kKey;
        emit(std::move(op));
    }

    void readValueLine(std::string_view line) {
        RegOperation op;
        op.line = line_;
        std::size_t pos = 1;
        if (line.front() == '"') {
            op.valueName = readQuoted(line, &pos);
            if (checkValueName(op.valueName) != RegStatus::kSuccess) {
                throw LineSkip{"skipped: a value name longer than " +
                               std::to_string(kMaxValueNameLength) + " characters"};
            }
        }
        std::string_view rest = trimLeft(line.substr(pos));
        if (rest.empty() || rest.front() != '=') {
            throw LineSkip{"skipped: no '=' after the value name"};
        }
        rest = trimLeft(rest.substr(1));
        if (!rest.empty() && rest.front() == '-') {
            if (!onlyCommentFrom(rest, 1)) {
                throw LineSkip{"skipped: text after the '-' that deletes a value"};
            }
            op.kind = RegOperation::Kind::kDeleteValue;
        } else {
            op.kind = RegOperation::Kind::kSetValue;
            readData(rest, &op);
        }
        // The data is read first, continuation lines and all, which go with the line.
        switch (section_) {
            case Section::kKey:
                break;
            case Section::kNone:
                throw LineSkip{"skipped: a value line before any [KEY] line"};
            case Section::kDeletedKey:
                throw LineSkip{"skipped: a value line under a key deletion [-KEY]"};
            case Section::kSkippedKey:
                throw LineSkip{"skipped: a value of the key line " +
                               std::to_string(skippedKeyLine_) + ", which was skipped"};
        }
        emit(std::move(op));
    }

    void readData(std::string_view data, RegOperation* op) {
        if (!data.empty() && data.front() == '"') {
            std::size_t pos = 1;
            op->type = kRegSz;
            op->data = quotedUtf16(data, &pos);
            if (!onlyCommentFrom(data, pos)) {
                throw LineSkip{"skipped: text after the closing quote"};
            }
        } else if (data.starts_with("dword:")) {
            op->type = kRegDword;
            const std::array<std::uint8_t, 4> bytes = dwordBytes(readDword(data.substr(6)));
            op->data.assign(bytes.begin(), bytes.end());
        } else if (data.starts_with("hex")) {
            std::size_t pos = 3;
            op->type = readHexType(data, &pos);
            op->data = readHexBytes(data.substr(pos));
            if (op->type == kRegSz || op->type == kRegExpandSz || op->type == kRegMultiSz) {
                if (ansi_ && eightBit_) {
                    refuseIfLarge(op->data.size() * 2);
                    op->data = widened(op->data);
                }
                endWithNul(&op->data);
            }
        } else if (startsWithNoCase(data, "dword:") || startsWithNoCase(data, "hex")) {
            throw LineSkip{"skipped: Windows reads \"dword:\" and \"hex\" only in lower case"};
        } else {
            throw LineSkip{"skipped: unknown value data \"" + excerpt(data) +
                           "\" (expected \"text\", dword:, hex:, hex(N): or -)"};
        }
    }

    // One to eight hex digits, blanks before and after them, and at will a ';' comment.
    std::uint32_t readDword(std::string_view text) const {
        text = trimLeft(text);
        std::size_t digits = 0;
        std::uint32_t value = 0;
        while (digits < text.size() && isHexDigit(text[digits])) {
            if (digits < 8) {
                value = (value << 4) | hexDigitValue(text[digits]);
            }
            ++digits;
        }
        if (digits == 0 || digits > 8) {
            throw LineSkip{"skipped: a dword needs 1 to 8 hex digits"};
        }
        if (!onlyCommentFrom(text, digits)) {
            throw LineSkip{"skipped: text after the digits of a dword"};
        }
        return value;
    }

    // Reads "(N):" or ":" after "hex" from *pos, and leaves *pos after the ':'. N is hex of
    // at most 32 bits, blanks and a '+' allowed before it; "hex():" is type 0.
    std::uint32_t readHexType(std::string_view data, std::size_t* pos) const {
        std::uint64_t type = kRegBinary;
        std::size_t i = *pos;
        if (i < data.size() && data[i] == '(') {
            ++i;
            type = 0;
            if (i < data.size() && data[i] != ')') {
                while (i < data.size() && isBlank(data[i])) {
                    ++i;
                }
                if (i < data.size() && data[i] == '+') {
                    ++i;
                }
                const std::size_t first = i;
                for (; i < data.size() && isHexDigit(data[i]); ++i) {
                    type = std::min<std::uint64_t>((type << 4) | hexDigitValue(data[i]),
                                                   std::uint64_t{1} << 32);
                }
                if (i == first || i == data.size() || data[i] != ')') {
                    throw LineSkip{"skipped: hex(N) needs a type N of hex digits"};
                }
                if (type > 0xFFFFFFFFu) {
                    throw LineSkip{"skipped: the type in hex(N) is more than 32 bits"};
                }
            }
            ++i;
        }
        if (i >= data.size() || data[i] != ':') {
            throw LineSkip{"skipped: no ':' right after hex or hex(N)"};
        }
        *pos = i + 1;
        return static_cast<std::uint32_t>(type);
    }

    // The next line that hex data continues onto: blank lines and ';' comment lines between
    // are passed over. False at the end of the text.
    bool nextDataLine(LineCursor* lines, std::string_view* line) const {
        std::string_view raw;
        while (lines->next(&raw)) {
            const std::string_view trimmed = trimLeft(raw);
            if (!trimmed.empty() && trimmed.front() != ';') {
                *line = trimmed;
                return true;
            }
        }
        return false;
    }

    // How many bytes the hex data that starts with `first` can hold at most, counted without
    // reading it: one more than its commas, on this line and the lines it continues onto. It
    // looks no further than the reading will go (a line that starts with no byte ends it), so
    // that a text of many values runs through once.
    std::size_t hexBytesAhead(std::string_view first) const {
        LineCursor ahead = lines_;
        std::size_t commas = 0;
        for (std::string_view piece = first;;) {
            piece = piece.substr(0, piece.find(';'));
            commas += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), ','));
            if (piece.find('\\') == std::string_view::npos || !nextDataLine(&ahead, &piece) ||
                !(isHexDigit(piece.front()) || piece.front() == '+')) {
                return commas + 1;
            }
        }
    }

    // What stands from `start` to the next comma, named as no byte.
    static LineSkip notAByte(std::string_view line, std::size_t start) {
        const std::size_t end = std::min(line.find(',', start), line.size());
        return LineSkip{"skipped: \"" + excerpt(trimLeft(line.substr(start, end - start))) +
                        "\" in hex data is not a byte (1 or 2 hex digits)"};
    }

    // One byte of hex data from *pos: blanks, a '+' and 0x at will, then hex digits worth at
    // most 0xFF.
    std::uint8_t readHexByte(std::string_view line, std::size_t* pos) const {
        std::size_t i = *pos;
        while (i < line.size() && isBlank(line[i])) {
            ++i;
        }
        if (i < line.size() && line[i] == '+') {
            ++i;
        }
        if (i + 2 < line.size() && line[i] == '0' && (line[i + 1] == 'x' || line[i + 1] == 'X') &&
            isHexDigit(line[i + 2])) {
            i += 2;
        }
        const std::size_t first = i;
        std::uint32_t value = 0;
        for (; i < line.size() && isHexDigit(line[i]); ++i) {
            value = std::min<std::uint32_t>((value << 4) | hexDigitValue(line[i]), 0x100);
        }
        if (i == first && i < line.size() && line[i] == ',') {
            throw LineSkip{"skipped: a comma where hex data needs a byte"};
        }
        if (i == first || value > 0xFF) {
            throw notAByte(line, *pos);
        }
        *pos = i;
        return static_cast<std::uint8_t>(value);
    }

    // Reads comma-separated hex bytes, following '\' continuations onto the next lines, which
    // start with a byte. A comment may end any line of it. A continuation on the last line
    // ends the data there.
    std::vector<std::uint8_t> readHexBytes(std::string_view line) {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(std::min(hexBytesAhead(line), kMaxValueSize + 1));
        std::size_t pos = 0;
        // Where a byte may be left out: at the start of the data and after a comma, not at the
        // start of a continuation line.
        bool mayEnd = true;
        for (;;) {
            if (mayEnd) {
                while (pos < line.size() && isBlank(line[pos])) {
                    ++pos;
                }
                if (pos == line.size() || line[pos] == ';') {
                    return bytes;
                }
                if (line[pos] == '\\') {
                    if (!onlyCommentFrom(line, pos + 1)) {
                        throw LineSkip{"skipped: text after the '\\' that continues hex data"};
                    }
                    if (!nextDataLine(&lines_, &line)) {
                        return bytes;
                    }
                    pos = 0;
                    mayEnd = false;
                    continue;
                }
            }
            // Most of it is "xx," as export writes it: such a byte is taken whole.
            if (pos + 2 < line.size() && line[pos + 2] == ',' && isHexDigit(line[pos]) &&
                isHexDigit(line[pos + 1])) {
                bytes.push_back(static_cast<std::uint8_t>((hexDigitValue(line[pos]) << 4) |
                                                          hexDigitValue(line[pos + 1])));
                pos += 3;
            } else {
                const std::size_t start = pos;
                bytes.push_back(readHexByte(line, &pos));
                if (pos < line.size() && line[pos] == ',') {
                    ++pos;
                } else if (onlyCommentFrom(line, pos)) {
                    return bytes;
                } else {
                    const char next = trimLeft(line.substr(pos)).front();
                    if (next == ',') {
                        throw LineSkip{"skipped: a blank before a comma in hex data"};
                    }
                    if (next == '\\') {
                        throw LineSkip{"skipped: no comma before the '\\' that continues hex data"};
                    }
                    throw notAByte(line, start);
                }
            }
            mayEnd = true;
            refuseIfLarge(bytes.size());
        }
    }

    // A string the registry stores ends in a NUL character; Windows adds one to hex data that
    // lacks it (looking at the last whole character of data of an odd size).
    static void endWithNul(std::vector<std::uint8_t>* data) {
        const std::size_t size = data->size();
        if (size == 0) {
            return;
        }
        if (size < 2 || (*data)[(size / 2) * 2 - 2] != 0 || (*data)[(size / 2) * 2 - 1] != 0) {
            data->insert(data->end(), {0, 0});
        }
    }

    // Data no hive holds is refused as soon as it is known, before it is all made.
    void refuseIfLarge(std::size_t size) const {
        if (size > kMaxValueSize) {
            refuse("value data of more than " + std::to_string(kMaxValueSize) +
                   " bytes, which no value holds");
        }
    }

    // Walks quoted text whose opening quote is just before *pos, handing each run of plain
    // characters to `plain` and each escaped character to `escaped`; leaves *pos after the
    // closing quote. An escape other than \\, \", \n and \r stands for the character after the
    // backslash, as Windows takes it, which the line's note tells (once).
    template <class Plain, class Escaped>
    void walkQuoted(std::string_view line, std::size_t* pos, Plain&& plain, Escaped&& escaped) {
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
            switch (const char c = line[i + 1]) {
                case 'n':
                    escaped('\n');
                    break;
                case 'r':
                    escaped('\r');
                    break;
                case '0':
                    throw LineSkip{"skipped: \\0 in quoted text"};
                case '\\':
                case '"':
                    escaped(c);
                    break;
                default:
                    if (note_.empty()) {
                        const std::string shown = excerpt(line.substr(i + 1, 1));
                        note_ = "read \"\\" + shown + "\" in quoted text as \"" + shown +
                                "\", as Windows does";
                    }
                    escaped(c);
            }
            start = i + 2;
        }
        throw LineSkip{"skipped: quoted text without its closing '\"'"};
    }

    // Reads quoted text whose opening quote is just before *pos; leaves *pos after the closing
    // quote.
    std::string readQuoted(std::string_view line, std::size_t* pos) {
        std::string text;
        walkQuoted(
            line, pos, [&text](std::string_view run) { text += run; },
            [&text](char c) { text += c; });
        return text;
    }

    // Quoted text as a REG_SZ stores it: UTF-16 LE and a terminating NUL, made at its exact
    // size. Text that is not UTF-8 (a command-line argument may be anything) stores nothing
    // but the NUL.
    std::vector<std::uint8_t> quotedUtf16(std::string_view line, std::size_t* pos) {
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
    const RegRemarkSink& remarks_;
    bool eightBit_ = false;
    // The line of a NUL character with text after it, or 0.
    std::size_t nulLine_ = 0;
    // The line being read, the first of a value continued over several.
    std::size_t line_ = 0;
    bool stopped_ = false;
    bool ansi_ = false;
    Section section_ = Section::kNone;
    std::size_t skippedKeyLine_ = 0;
    // How the line being read is read other than written, told once it is applied.
    std::string note_;
};

RegTextError errorOf(Refusal& refusal) {
    return RegTextError{refusal.line, std::move(refusal.message)};
}

}  // namespace

std::optional<RegTextError> decodeRegText(std::string* bytes, bool* eightBit) {
    try {
        std::string decoded;
        const DecodedRegText text = decodeRegBytes(*bytes, &decoded);
        // Read again, a text that starts with U+FEFF would lose it as a byte-order mark; it is
        // no registry file either way.
        if (text.text.starts_with("\xEF\xBB\xBF")) {
            throw Refusal{1, notRegistryFile()};
        }
        *eightBit = text.eightBit;
        if (text.text.data() != bytes->data()) {
            if (text.text.data() == decoded.data()) {
                *bytes = std::move(decoded);
            } else {
                bytes->erase(0, static_cast<std::size_t>(text.text.data() - bytes->data()));
            }
        }
    } catch (RegTextDecodingFailure& failure) {
        return RegTextError{failure.line, std::move(failure.message)};
    } catch (Refusal& refusal) {
        return errorOf(refusal);
    }
    return std::nullopt;
}

std::optional<RegTextError> readRegText(DecodedRegText text, const RegOperationSink& sink,
                                        const RegRemarkSink& remarks) {
    try {
        Reader(text, sink, remarks).read();
    } catch (Refusal& refusal) {
        return errorOf(refusal);
    }
    return std::nullopt;
}

std::optional<RegTextError> readRegText(std::string_view bytes, const RegOperationSink& sink,
                                        const RegRemarkSink& remarks) {
    std::string decoded;
    DecodedRegText text;
    try {
        text = decodeRegBytes(bytes, &decoded);
    } catch (RegTextDecodingFailure& failure) {
        return RegTextError{failure.line, std::move(failure.message)};
    }
    return readRegText(text, sink, remarks);
}

RegParseResult parseRegText(std::string_view bytes) {
    RegParseResult result;
    result.error = readRegText(
        bytes,
        [&result](RegOperation&& op) {
            result.operations.push_back(std::move(op));
            return true;
        },
        [&result](RegTextRemark&& remark) { result.remarks.push_back(std::move(remark)); });
    if (result.error) {
        result.operations.clear();
    }
    return result;
}

RegValueDataResult parseRegValueData(std::string_view data) {
    RegValueDataResult result;
    try {
        const RegOperationSink none = [](RegOperation&&) { return false; };
        const RegRemarkSink noRemarks;
        Reader reader(DecodedRegText{data, false}, none, noRemarks);
        RegOperation op = reader.readLoneData();
        result.type = op.type;
        result.data = std::move(op.data);
    } catch (Refusal& refusal) {
        result.error = std::move(refusal.message);
    } catch (LineSkip& skip) {
        // The reasons are written for a line of a file.
        std::string message = std::move(skip.message);
        if (message.starts_with("skipped: ")) {
            message.erase(0, 9);
        }
        result.error = std::move(message);
    }
    return result;
}

}  // namespace lreset
