// SPDX-License-Identifier: MIT
#include "RegTextWriter.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "HiveBatch.h"
#include "KeyPath.h"
#include "OpenedKey.h"
#include "RegName.h"
#include "TextCodec.h"

namespace lreset {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";
// A hex line is broken once it reaches past this column, as regedit breaks them.
constexpr std::size_t kWrapColumn = 76;

void appendHexByte(std::uint8_t byte, std::string* out) {
    out->push_back(kHexDigits[byte >> 4]);
    out->push_back(kHexDigits[byte & 0x0F]);
}

// A key line has no escape for a line break, since its backslashes separate names: such a key
// name cannot be written.
bool hasLineBreak(std::string_view name) {
    return name.find_first_of("\r\n") != name.npos;
}

// A value's name between quotes, escaped as Wine's reg writes names: line breaks and NULs too,
// which regedit's text has no other way to carry.
std::string quotedName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        switch (c) {
            case '\\':
            case '"':
                out.push_back('\\');
                out.push_back(c);
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

// Whether REG_SZ data reads back exactly from "text" form: UTF-16 LE, one terminating NUL and
// no other, nothing that would break the line.
bool isPlainString(const std::vector<std::uint8_t>& data) {
    if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 2] != 0 || data.back() != 0) {
        return false;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size() - 2);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::optional<char32_t> c = nextUtf16(bytes, false, &pos);
        if (!c || *c == 0 || *c == '\r' || *c == '\n') {
            return false;
        }
    }
    return true;
}

// Text handed on in pieces of about kPieceSize bytes, each ending at the end of a character,
// so that a value of a gigabyte is never held again as a gigabyte of text.
class PieceBuffer {
  public:
    static constexpr std::size_t kPieceSize = std::size_t{1} << 16;

    explicit PieceBuffer(const RegTextSink& out) : out_(out) { text_.reserve(kPieceSize + 64); }
    ~PieceBuffer() { flush(); }
    PieceBuffer(const PieceBuffer&) = delete;
    PieceBuffer& operator=(const PieceBuffer&) = delete;

    std::string& text() { return text_; }
    // Hands the text on once it is a piece; call between characters only.
    void mayFlush() {
        if (text_.size() >= kPieceSize) {
            flush();
        }
    }
    void flush() {
        if (!text_.empty()) {
            out_(text_);
            text_.clear();
        }
    }

  private:
    const RegTextSink& out_;
    std::string text_;
};

// Plain REG_SZ data (isPlainString) between quotes, with '\\' and '"' escaped.
void writeQuotedString(const std::vector<std::uint8_t>& data, PieceBuffer* out) {
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size() - 2);
    out->text().push_back('"');
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const char32_t c = *nextUtf16(bytes, false, &pos);
        if (c == '\\' || c == '"') {
            out->text().push_back('\\');
        }
        appendUtf8(c, &out->text());
        out->mayFlush();
    }
    out->text().push_back('"');
}

void writeHex(std::string_view prefix, const std::vector<std::uint8_t>& data, PieceBuffer* out) {
    std::string& text = out->text();
    text += prefix;
    std::size_t column = prefix.size();
    for (std::size_t i = 0; i < data.size(); ++i) {
        appendHexByte(data[i], &text);
        column += 2;
        if (i + 1 == data.size()) {
            break;
        }
        text.push_back(',');
        ++column;
        if (column > kWrapColumn) {
            text += "\\\n  ";
            column = 2;
            out->mayFlush();
        }
    }
}

void writeValue(const HiveValue& value, PieceBuffer* out) {
    std::string line = value.name.empty() ? std::string("@") : quotedName(value.name);
    line += '=';
    if (value.type == kRegSz && isPlainString(value.data)) {
        out->text() += line;
        writeQuotedString(value.data, out);
        return;
    }
    if (value.type == kRegDword && value.data.size() == 4) {
        line += "dword:";
        for (std::size_t i = 4; i-- > 0;) {
            appendHexByte(value.data[i], &line);
        }
        out->text() += line;
        return;
    }
    std::string prefix = std::move(line);
    if (value.type == kRegBinary) {
        prefix += "hex:";
    } else {
        prefix += "hex(";
        std::string digits;
        std::uint32_t type = value.type;
        do {
            digits.push_back(kHexDigits[type & 0x0F]);
            type >>= 4;
        } while (type != 0);
        prefix.append(digits.rbegin(), digits.rend());
        prefix += "):";
    }
    writeHex(prefix, value.data, out);
}

void writeKey(const std::string& path, const std::vector<HiveValue>& values,
              const RegTextSink& out) {
    PieceBuffer buffer(out);
    buffer.text() += '[';
    buffer.text() += rootedKeyPath(path);
    buffer.text() += "]\n";
    for (const HiveValue& value : values) {
        writeValue(value, &buffer);
        buffer.text() += '\n';
        buffer.mayFlush();
    }
    buffer.text() += '\n';
}

// `path` with each name spelled as the hive keeps it, since the caller may have typed it in
// another case. A name that cannot be looked up stays as given.
std::string spelledAsStored(Hive& hive, std::string_view path) {
    std::vector<std::string> names;
    if (path.empty() || splitKeyPath(path, &names) != RegStatus::kSuccess) {
        return std::string(path);
    }
    std::string stored;
    for (const std::string& name : names) {
        OpenedKey parent(hive);
        std::string spelling = name;
        if (parent.open(stored, kKeyRead) == RegStatus::kSuccess &&
            hive.storedKeyName(parent.get(), name, &spelling) != RegStatus::kSuccess) {
            spelling = name;
        }
        stored = childKeyPath(stored, spelling);
    }
    return stored;
}

}  // namespace

std::string formatRegValue(const HiveValue& value) {
    std::string text;
    const RegTextSink append = [&text](std::string_view piece) { text += piece; };
    {
        PieceBuffer buffer(append);
        writeValue(value, &buffer);
    }
    return text;
}

RegStatus exportRegText(Hive& hive, std::string_view path, const RegTextSink& out,
                        std::string* failedPath) {
    // One read of the hive, not one per call; inside a batch of the caller's, that batch's.
    const HiveBatch snapshot(hive, HiveBatch::Kind::kRead);
    out("Windows Registry Editor Version 5.00\n\n");
    // The keys open on the way down, with the names of their subkeys still to write: each key
    // is opened below its parent's handle, not again from the root, and the walk keeps its own
    // stack so the depth of the tree costs no recursion. Handles are closed on the way up.
    struct Level {
        Level(Hive& hive, std::string keyPath) : key(hive), path(std::move(keyPath)) {}
        OpenedKey key;
        std::string path;
        std::vector<std::string> children;
        std::size_t next = 0;
    };
    std::vector<std::unique_ptr<Level>> levels;
    std::string current = spelledAsStored(hive, path);
    const auto fail = [&](RegStatus status) {
        if (failedPath) {
            *failedPath = levels.empty() ? std::string(path) : current;
        }
        return status;
    };
    for (;;) {
        auto level = std::make_unique<Level>(hive, current);
        const RegStatus opened =
            levels.empty()
                ? level->key.open(current, kKeyRead)
                : level->key.openBelow(levels.back()->key.get(),
                                       levels.back()->children[levels.back()->next - 1], kKeyRead);
        if (opened != RegStatus::kSuccess) {
            return fail(opened);
        }
        std::vector<HiveValue> values;
        if (const RegStatus st = hive.listValues(level->key.get(), &values);
            st != RegStatus::kSuccess) {
            return fail(st);
        }
        if (const RegStatus st = hive.listSubkeys(level->key.get(), &level->children);
            st != RegStatus::kSuccess) {
            return fail(st);
        }
        for (const std::string& child : level->children) {
            // A name no key may have is damage: below it the walk could come back to its
            // parent (an empty name) and never end.
            if (!keyNameFault(child).empty()) {
                return fail(RegStatus::kHiveCorrupt);
            }
            if (hasLineBreak(child)) {
                return fail(RegStatus::kInvalidParameter);
            }
        }
        if (!current.empty() || !path.empty() || !values.empty()) {
            writeKey(current, values, out);
        }
        levels.push_back(std::move(level));
        // Up to the nearest key with a subkey still to write, and on to that subkey.
        while (!levels.empty() && levels.back()->next == levels.back()->children.size()) {
            levels.pop_back();
        }
        if (levels.empty()) {
            return RegStatus::kSuccess;
        }
        Level& parent = *levels.back();
        current = childKeyPath(parent.path, parent.children[parent.next++]);
    }
}

RegStatus exportRegText(Hive& hive, std::string_view path, std::string* text,
                        std::string* failedPath) {
    text->clear();
    return exportRegText(
        hive, path, [text](std::string_view piece) { *text += piece; }, failedPath);
}

void appendRegeditBytes(std::string_view text, std::string* bytes) {
    auto put = [bytes](char32_t unit) {
        bytes->push_back(static_cast<char>(unit & 0xFF));
        bytes->push_back(static_cast<char>(unit >> 8));
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::optional<char32_t> c = nextUtf8(text, &pos);
        if (!c) {
            c = 0xFFFD;
            ++pos;
        }
        if (*c == '\n') {
            put('\r');
        }
        if (*c < 0x10000) {
            put(*c);
        } else {
            put(0xD800 + ((*c - 0x10000) >> 10));
            put(0xDC00 + ((*c - 0x10000) & 0x3FF));
        }
    }
}

std::string regeditBytes(std::string_view text) {
    std::string bytes(kRegeditMark);
    bytes.reserve(2 + text.size() * 2);
    appendRegeditBytes(text, &bytes);
    return bytes;
}

}  // namespace lreset
