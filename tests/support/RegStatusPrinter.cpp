// SPDX-License-Identifier: MIT
#include "RegStatusPrinter.h"

namespace lreset {

// Writes describe()'s text, then the enum's value in parentheses as a number.
void PrintTo(RegStatus status, std::ostream* out) {
    *out << describe(status) << " (" << static_cast<std::int32_t>(status) << ")";
}

}  // namespace lreset
