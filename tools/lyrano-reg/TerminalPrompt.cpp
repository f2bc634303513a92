// SPDX-License-Identifier: MIT
#include "TerminalPrompt.h"

#include <algorithm>
#include <array>
#include <string>

namespace lreset {

bool isOkAnswer(std::string_view answer) {
    // Blanks are stripped at both ends, so "  Yes\r\n" becomes "Yes".
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!answer.empty() && blank(answer.front())) {
        answer.remove_prefix(1);
    }
    while (!answer.empty() && blank(answer.back())) {
        answer.remove_suffix(1);
    }
    std::string lower(answer);
    // Only ASCII letters are lowered; any other byte stays as it is and cannot match.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
    static constexpr std::array<std::string_view, 4> kOk = {"ok", "o", "y", "yes"};
    return std::find(kOk.begin(), kOk.end(), lower) != kOk.end();
}

// `flags` is ignored, and the answer starts as Cancel, which kCancel leaves unchanged.
int TerminalPrompt::ask(std::string_view text, std::string_view caption, std::uint32_t) {
    int answer = kIdCancel;
    switch (mode_) {
        case Mode::kAssumeOk:
            answer = kIdOk;
            break;
        case Mode::kCancel:
            break;
        case Mode::kAsk: {
            out_ << caption << '\n' << text << '\n' << "OK or Cancel? [ok/Cancel] " << std::flush;
            std::string line;
            // If getline fails at the end of input or on a read error, the answer stays Cancel.
            if (std::getline(in_, line) && isOkAnswer(line)) {
                answer = kIdOk;
            }
            break;
        }
    }
    // Once any question is answered OK, confirmed_ stays true.
    confirmed_ = confirmed_ || answer == kIdOk;
    return answer;
}

}  // namespace lreset
