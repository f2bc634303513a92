// SPDX-License-Identifier: MIT
#include "RegTextWriter.h"

#include <iterator>
#include <optional>
#include <vector>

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

// `text` between quotes, with '\\' and '"' escaped.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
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

// The text of REG_SZ data when "text" form gives back exactly these bytes: UTF-16 LE, one
// terminating NUL and no other, nothing that would break the line.
std::optional<std::string> plainString(const std::vector<std::uint8_t>& data) {
    if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 2] != 0 || data.back() != 0) {
        return std::nullopt;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size() - 2);
    std::string text;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::optional<char32_t> c = nextUtf16(bytes, false, &pos);
        if (!c || *c == 0 || *c == '\r' || *c == '\n') {
            return std::nullopt;
        }
        appendUtf8(*c, &text);
    }
    return text;
}

void appendHex(std::string_view prefix, const std::vector<std::uint8_t>& data, std::string* out) {
    *out += prefix;
    std::size_t column = prefix.size();
    for (std::size_t i = 0; i < data.size(); ++i) {
        appendHexByte(data[i], out);
        column += 2;
        if (i + 1 == data.size()) {
            break;
        }
        out->push_back(',');
        ++column;
        if (column > kWrapColumn) {
            *out += "\\\n  ";
            column = 2;
        }
    }
}

void appendKey(const std::string& path, const std::vector<HiveValue>& values, std::string* text) {
    *text += '[';
    *text += rootedKeyPath(path);
    *text += "]\n";
    for (const HiveValue& value : values) {
        *text += formatRegValue(value);
        *text += '\n';
    }
    *text += '\n';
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
    std::string line = value.name.empty() ? std::string("@") : quotedName(value.name);
    line += '=';
    if (value.type == kRegSz) {
        if (const std::optional<std::string> text = plainString(value.data)) {
            return line + quoted(*text);
        }
    }
    if (value.type == kRegDword && value.data.size() == 4) {
        line += "dword:";
        for (std::size_t i = 4; i-- > 0;) {
            appendHexByte(value.data[i], &line);
        }
        return line;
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
    std::string out;
    appendHex(prefix, value.data, &out);
    return out;
}

RegStatus exportRegText(Hive& hive, std::string_view path, std::string* text,
                        std::string* failedPath) {
    *text = "Windows Registry Editor Version 5.00\n\n";
    // Keys still to write, the next one last; the walk keeps its own stack so the depth of the
    // tree costs no recursion.
    std::vector<std::string> pending{spelledAsStored(hive, path)};
    bool top = true;
    while (!pending.empty()) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        auto fail = [&](RegStatus status) {
            if (failedPath) {
                *failedPath = top ? std::string(path) : current;
            }
            return status;
        };

        OpenedKey key(hive);
        if (const RegStatus st = key.open(current, kKeyRead); st != RegStatus::kSuccess) {
            return fail(st);
        }
        std::vector<HiveValue> values;
        for (std::uint32_t i = 0;; ++i) {
            HiveValue value;
            const RegStatus st = hive.enumValue(key.get(), i, &value);
            if (st == RegStatus::kNoMoreItems) {
                break;
            }
            if (st != RegStatus::kSuccess) {
                return fail(st);
            }
            values.push_back(std::move(value));
        }
        std::vector<std::string> children;
        for (std::uint32_t i = 0;; ++i) {
            std::string name;
            const RegStatus st = hive.enumKey(key.get(), i, kMaxKeyNameLength + 1, &name);
            if (st == RegStatus::kNoMoreItems) {
                break;
            }
            if (st != RegStatus::kSuccess) {
                return fail(st);
            }
            if (hasLineBreak(name)) {
                return fail(RegStatus::kInvalidParameter);
            }
            children.push_back(childKeyPath(current, name));
        }

        if (!current.empty() || !path.empty() || !values.empty()) {
            appendKey(current, values, text);
        }
        std::move(children.rbegin(), children.rend(), std::back_inserter(pending));
        top = false;
    }
    return RegStatus::kSuccess;
}

std::string regeditBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
    bytes.reserve(2 + text.size() * 2);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::optional<char32_t> c = nextUtf8(text, &pos);
        if (!c) {
            appendUtf16Le(0xFFFD, &bytes);
            ++pos;
            continue;
        }
        if (*c == '\n') {
            appendUtf16Le('\r', &bytes);
        }
        appendUtf16Le(*c, &bytes);
    }
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace lreset
