// SPDX-License-Identifier: MIT
#include "HiveProbe.h"

#include <array>
#include <span>
#include <sstream>
#include <stdexcept>

#include "RegStatusPrinter.h"

namespace lreset::testing {
namespace {

std::string_view relative(std::string_view path) {
    // One leading backslash is dropped, so \Software\X and Software\X name the same key below the
    // current user's root.
    if (!path.empty() && path.front() == '\\') {
        path.remove_prefix(1);
    }
    return path;
}

// The probe serves GoogleTest and QtTest programs alike, so a hive call that lets it down is
// reported by an exception, which both frameworks count as the test's failure.
void require(RegStatus status, std::string_view what, std::string_view path) {
    if (status != RegStatus::kSuccess) {
        std::ostringstream message;
        // The message gives the step, then the path, then the status as PrintTo shows it, for
        // instance opening \Software\Lyrano followed by the status.
        message << what << ' ' << path << ": ";
        PrintTo(status, &message);
        throw std::runtime_error(message.str());
    }
}

std::string describeValue(const HiveValue& v) {
    // A dword needs exactly four bytes; any other size falls through to the generic line. The bits
    // are shown signed, so 3 gives Top=dword:3 and all bits set give -1.
    if (v.type == kRegDword && v.data.size() == 4) {
        const std::uint32_t bits = dwordFromBytes(std::span(v.data).first<4>());
        return v.name + "=dword:" + std::to_string(static_cast<std::int32_t>(bits));
    }
    if (v.type == kRegSz) {
        // String data is taken byte for byte, so whatever terminator was stored shows up in the
        // text.
        std::string text(v.data.begin(), v.data.end());
        return v.name + "=sz:" + text;
    }
    // Any other type is shown by number and size, for instance name=type11:8 bytes.
    return v.name + "=type" + std::to_string(v.type) + ":" + std::to_string(v.data.size()) +
           " bytes";
}

}  // namespace

HiveKey HiveProbe::open(std::string_view path, RegAccess access) {
    HiveKey key = 0;
    require(hive_.openKey(kHkeyCurrentUser, relative(path), access, &key), "opening", path);
    return key;
}

bool HiveProbe::exists(std::string_view path) {
    HiveKey key = 0;
    // Any failure to open counts as absent, including a key the probe may not read.
    if (hive_.openKey(kHkeyCurrentUser, relative(path), kKeyRead, &key) != RegStatus::kSuccess) {
        return false;
    }
    hive_.closeKey(key);
    return true;
}

void HiveProbe::create(std::string_view path) {
    HiveKey key = 0;
    require(hive_.createKey(kHkeyCurrentUser, relative(path), kKeyAllAccess, &key, nullptr),
            "creating", path);
    hive_.closeKey(key);
}

void HiveProbe::setDword(std::string_view path, std::string_view name, std::uint32_t value) {
    // Creating first makes sure the key is there; the value is then written through a second
    // handle opened with all rights.
    create(path);
    const std::array<std::uint8_t, 4> bytes = dwordBytes(value);
    const HiveKey key = open(path, kKeyAllAccess);
    require(hive_.setValue(key, name, kRegDword, bytes), "writing a value in", path);
    hive_.closeKey(key);
}

void HiveProbe::setString(std::string_view path, std::string_view name, std::string_view text) {
    create(path);
    const HiveKey key = open(path, kKeyAllAccess);
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    require(hive_.setValue(key, name, kRegSz, std::span(p, text.size())), "writing a value in",
            path);
    hive_.closeKey(key);
}

void HiveProbe::setRights(std::string_view path, RegAccess granted) {
    // The key is opened only with the two rights needed to change its rights, not with the rights
    // being granted.
    const HiveKey key = open(path, kReadControl | kWriteDac);
    require(hive_.setKeyRights(key, granted), "setting the rights of", path);
    hive_.closeKey(key);
}

std::optional<HiveValue> HiveProbe::value(std::string_view path, std::string_view name) {
    const HiveKey key = open(path, kKeyRead);
    HiveValue v;
    const RegStatus st = hive_.queryValue(key, name, &v);
    hive_.closeKey(key);
    // A missing value gives nothing, but a missing key throws from open.
    if (st != RegStatus::kSuccess) {
        return std::nullopt;
    }
    return v;
}

std::vector<std::string> HiveProbe::values(std::string_view path) {
    std::vector<std::string> out;
    const HiveKey key = open(path, kKeyRead);
    HiveValue v;
    // The first status other than success ends the list, so an error reads the same as the end.
    for (std::uint32_t i = 0; hive_.enumValue(key, i, &v) == RegStatus::kSuccess; ++i) {
        out.push_back(describeValue(v));
    }
    hive_.closeKey(key);
    return out;
}

std::vector<std::string> HiveProbe::subkeys(std::string_view path) {
    std::vector<std::string> out;
    const HiveKey key = open(path, kKeyRead);
    std::string name;
    for (std::uint32_t i = 0; hive_.enumKey(key, i, 256, &name) == RegStatus::kSuccess; ++i) {
        out.push_back(name);
    }
    hive_.closeKey(key);
    return out;
}

std::vector<std::string> HiveProbe::dump(std::string_view path) {
    std::vector<std::string> lines;
    dumpInto(path, lines);
    return lines;
}

// Depth first: the key's line in brackets, then its values, then each subkey in enumeration order.
// So dump of \Software\Lyrano gives [\Software\Lyrano] before [\Software\Lyrano\Lyro].
void HiveProbe::dumpInto(std::string_view path, std::vector<std::string>& lines) {
    lines.push_back("[" + std::string(path) + "]");
    for (auto& v : values(path)) {
        lines.push_back(std::move(v));
    }
    for (const auto& sub : subkeys(path)) {
        dumpInto(std::string(path) + "\\" + sub, lines);
    }
}

}  // namespace lreset::testing
