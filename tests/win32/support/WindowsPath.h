// SPDX-License-Identifier: MIT
// The build names the programs under test as the build machine does; under Wine the root of
// that file system is drive Z:.
#pragma once

#include <string>

namespace lreset::testing {

inline std::wstring windowsPath(const char* path) {
    std::wstring result;
    if (path[0] == '/') {
        result = L"Z:";
    }
    for (const char* c = path; *c != '\0'; ++c) {
        result.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
    }
    return result;
}

}  // namespace lreset::testing
