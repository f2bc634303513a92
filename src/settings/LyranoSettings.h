// SPDX-License-Identifier: MIT
// What lreset knows of Lyrano's stored settings: the keys it touches and the default values
// that a reset writes, in the order it writes them. The presence check and the reset are the
// only code that changes these keys through these names; lyrano-reg names kMainKey when its
// check fails, and the crash-safety test reads the defaults to know what a cut-short reset may
// leave. The other tests type the paths out themselves, so that a slip here shows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lreset::lyrano {

// Key paths below HKEY_CURRENT_USER; the leading backslash makes each absolute.
inline constexpr std::string_view kMainKey = "\\Software\\Lyrano\\Lyro";
inline constexpr std::string_view kDirKey = "\\Software\\Lyrano\\Ldir\\Dir";
inline constexpr std::string_view kSizePosKey = "\\Software\\Lyrano\\Ldir\\SizePos";

struct DefaultValue {
    std::string_view name;
    std::int32_t value;
};

// Written into kMainKey, in this order, after the key has been recreated empty.
inline constexpr std::array<DefaultValue, 8> kMainDefaults{{
    {"Top", 0},
    {"Left", 0},
    {"Width", 559},
    {"Height", 364},
    {"pTop", 0},
    {"pLeft", 0},
    {"pWidth", 760},
    {"pHeight", 515},
}};

// Written into kSizePosKey, in this order; the key's other values are left as they are.
inline constexpr std::array<DefaultValue, 4> kSizePosDefaults{{
    {"Top", 0},
    {"Left", 0},
    {"Width", 640},
    {"Height", 480},
}};

}  // namespace lreset::lyrano
