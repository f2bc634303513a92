// SPDX-License-Identifier: MIT
// Conversions between lreset's UTF-8 texts and the UTF-16 that the Windows API takes.
#pragma once

#include <string>
#include <string_view>

namespace lreset {

// Ill-formed UTF-8 shows as replacement characters; nothing is dropped silently.
std::wstring widen(std::string_view utf8);

// Lone surrogates show as replacement characters.
std::string narrow(std::wstring_view utf16);

}  // namespace lreset
