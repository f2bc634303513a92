// SPDX-License-Identifier: MIT
// Name rules shared by the hive backends and lyrano-reg.
#include "RegName.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "TextCodec.h"

namespace lreset {
namespace {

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
        // Names are mostly ASCII, and every path of an import passes here: such bytes are
        // counted without decoding.
        if (const auto byte = static_cast<unsigned char>(utf8[pos]); byte < 0x80) {
            if (byte == 0) {
                return std::nullopt;
            }
            ++units;
            ++pos;
            continue;
        }
        const std::optional<char32_t> cp = nextUtf8(utf8, &pos);
        if (!cp) {
            return std::nullopt;
        }
        units += *cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

std::string foldCase(std::string_view utf8) {
    std::string folded;
    folded.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        if (const auto byte = static_cast<unsigned char>(utf8[pos]); byte < 0x80) {
            folded += byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A')
                                                 : static_cast<char>(byte);
            ++pos;
            continue;
        }
        const std::optional<char32_t> cp = nextUtf8(utf8, &pos);
        if (!cp) {
            // Not reached for names that passed the checks; keep the byte as it is.
            folded += utf8[pos++];
            continue;
        }
        appendUtf8(upper(*cp), &folded);
    }
    return folded;
}

namespace {

// Calls `each` with every name of a key path, checked as splitKeyPath says.
template <class Each>
RegStatus eachKeyName(std::string_view path, Each&& each) {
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
        each(name);
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    }
    return RegStatus::kSuccess;
}

}  // namespace

RegStatus splitKeyPath(std::string_view path, std::vector<std::string>* names) {
    names->clear();
    return eachKeyName(path, [names](std::string_view name) { names->emplace_back(name); });
}

RegStatus checkKeyPath(std::string_view path, std::size_t* depth) {
    std::size_t count = 0;
    const RegStatus status = eachKeyName(path, [&count](std::string_view) { ++count; });
    if (status == RegStatus::kSuccess && depth) {
        *depth = count;
    }
    return status;
}

std::string keyNameFault(std::string_view name) {
    if (name.empty()) {
        return "is empty";
    }
    if (name.find('\\') != std::string_view::npos) {
        return "holds a backslash";
    }
    if (name.find('\0') != std::string_view::npos) {
        return "holds a NUL character";
    }
    const auto length = utf16Length(name);
    if (!length) {
        return "is not UTF-8";
    }
    if (*length > kMaxKeyNameLength) {
        return "is longer than " + std::to_string(kMaxKeyNameLength) + " characters";
    }
    return {};
}

RegStatus checkValueName(std::string_view name) {
    const auto length = utf16Length(name);
    if (!length || *length > kMaxValueNameLength) {
        return RegStatus::kInvalidParameter;
    }
    return RegStatus::kSuccess;
}

}  // namespace lreset
