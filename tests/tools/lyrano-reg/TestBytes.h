// SPDX-License-Identifier: MIT
// Value bytes as the .reg tests write them down.
#pragma once

#include <cstdint>
#include <vector>

namespace lreset::regtest {

using Bytes = std::vector<std::uint8_t>;

// 0, 1, 2, ... count - 1: data long enough to make hex lines wrap.
inline Bytes sequence(std::uint8_t count) {
    Bytes bytes;
    for (std::uint8_t i = 0; i < count; ++i) {
        bytes.push_back(i);
    }
    return bytes;
}

}  // namespace lreset::regtest
