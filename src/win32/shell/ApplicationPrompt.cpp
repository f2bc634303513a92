// SPDX-License-Identifier: MIT
#include "ApplicationPrompt.h"

#include "TApplication.h"
#include "WideText.h"

namespace lreset {

// Widens both texts and returns TApplication::MessageBox's answer, so flags are MB_ values and
// answers are ID values.
int ApplicationPrompt::ask(std::string_view text, std::string_view caption, std::uint32_t flags) {
    if (Application == nullptr) {
        return 0;
    }
    return Application->MessageBox(widen(text), widen(caption), flags);
}

}  // namespace lreset
