// SPDX-License-Identifier: MIT
#include "FailureText.h"

namespace lreset {

// The last byte is compared as unsigned, so UTF-8 bytes of 0x80 and above count as above '.'.
std::string failureText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}

}  // namespace lreset
