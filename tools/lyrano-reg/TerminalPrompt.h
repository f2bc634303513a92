// SPDX-License-Identifier: MIT
// TerminalPrompt: the confirmation that lreset asks in a message box, asked on a terminal
// instead. The caption and text are shown, then one line is read: "ok", "o", "y" or "yes" (in
// any case, blanks around) answer OK; anything else, or the end of the input, answers Cancel.
#pragma once

#include <istream>
#include <ostream>
#include <string_view>

#include "Prompt.h"

namespace lreset {

class TerminalPrompt final : public Prompt {
  public:
    enum class Mode {
        kAsk,       // show the question on `out` and read the answer from `in`
        kAssumeOk,  // answer OK without showing anything, for scripts (--yes)
        kCancel,    // nobody to ask (no terminal): answer Cancel without showing anything
    };

    TerminalPrompt(std::istream& in, std::ostream& out, Mode mode)
        : in_(in), out_(out), mode_(mode) {}

    int ask(std::string_view text, std::string_view caption, std::uint32_t flags) override;

    // Whether some question was answered OK.
    bool confirmed() const { return confirmed_; }

  private:
    std::istream& in_;
    std::ostream& out_;
    Mode mode_;
    bool confirmed_ = false;
};

// Whether a typed answer means OK.
bool isOkAnswer(std::string_view answer);

}  // namespace lreset
