// SPDX-License-Identifier: MIT
// Feeds any bytes to the .reg reader. It must never crash, hang or overrun, and it either
// refuses the text or reads it: never both.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "RegTextReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result =
        lreset::parseRegText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (result.error && !result.operations.empty()) {
        std::abort();
    }
    if (result.error && result.error->line == 0) {
        std::abort();
    }
    return 0;
}
