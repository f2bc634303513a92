// SPDX-License-Identifier: MIT
// ApplicationPrompt: asks the user through the application's message box (see
// TApplication::MessageBox), modal to the whole application.
#pragma once

#include "Prompt.h"

namespace lreset {

class ApplicationPrompt final : public Prompt {
  public:
    // 0, and nothing shown, when there is no application object.
    int ask(std::string_view text, std::string_view caption, std::uint32_t flags) override;
};

}  // namespace lreset
