// Name rules shared by the hive backends and lyrano-reg.
#include "RegName.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace lreset {
namespace {

// Decodes one code point at `pos`; returns false on malformed or overlong UTF-8.
bool decode(std::string_view s, std::size_t& pos, char32_t& out) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    std::size_t extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07u;
    } else {
        return false;
    }
    if (pos + extra >= s.size()) {
        return false;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        const unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) {
            return false;
        }
        cp = (cp << 6) | (c & 0x3Fu);
    }
    static constexpr char32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return false;
    }
    pos += extra + 1;
    out = cp;
    return true;
}

void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A run of code points that upper-case by one offset: every stride-th one from first to last.
struct CaseRun {
    char32_t first;
    char32_t last;
    std::int32_t offset;
    char32_t stride;
};

// Fixed here rather than asked of the C library, because the folded names are stored in the
// hive: a lookup must fold exactly as the writing did, on any system and in any year.
constexpr CaseRun kCaseRuns[] = {
#include "CaseTable.inc"
};

// The simple upper-case mapping, within the Basic Multilingual Plane as the registry has it.
char32_t upper(char32_t cp) {
    const auto* run = std::upper_bound(std::begin(kCaseRuns), std::end(kCaseRuns), cp,
                                       [](char32_t c, const CaseRun& r) { return c < r.first; });
    if (run == std::begin(kCaseRuns)) {
        return cp;
    }
    --run;
    if (cp > run->last || (cp - run->first) % run->stride != 0) {
        return cp;
    }
    return static_cast<char32_t>(static_cast<std::int32_t>(cp) + run->offset);
}

}  // namespace

std::optional<std::size_t> utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp = 0;
        if (!decode(utf8, pos, cp) || cp == 0) {
            return std::nullopt;
        }
        units += cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

std::string foldCase(std::string_view utf8) {
    std::string folded;
    folded.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp = 0;
        if (!decode(utf8, pos, cp)) {
            // Not reached for names that passed the checks; keep the byte as it is.
            folded += utf8[pos++];
            continue;
        }
        encode(upper(cp), folded);
    }
    return folded;
}

RegStatus splitKeyPath(std::string_view path, std::vector<std::string>* names) {
    names->clear();
    if (!path.empty() && path.front() == '\\') {
        return RegStatus::kBadPathName;
    }
    while (!path.empty() && path.back() == '\\') {
        path.remove_suffix(1);
    }
    while (!path.empty()) {
        const std::size_t cut = path.find('\\');
        const std::string_view name = path.substr(0, cut);
        if (name.empty()) {
            return RegStatus::kBadPathName;
        }
        const auto length = utf16Length(name);
        if (!length || *length > kMaxKeyNameLength) {
            return RegStatus::kInvalidParameter;
        }
        names->emplace_back(name);
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    }
    return RegStatus::kSuccess;
}

RegStatus checkValueName(std::string_view name) {
    const auto length = utf16Length(name);
    if (!length || *length > kMaxValueNameLength) {
        return RegStatus::kInvalidParameter;
    }
    return RegStatus::kSuccess;
}

}  // namespace lreset
