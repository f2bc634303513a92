// SPDX-License-Identifier: MIT
// Prompt: asks the user to confirm before an operation changes anything.
#pragma once

#include <cstdint>
#include <string_view>

namespace lreset {

// Message box flags and answers, numbered as the platform's message box numbers them.
inline constexpr std::uint32_t kMbOk = 0x00;
inline constexpr std::uint32_t kMbOkCancel = 0x01;
inline constexpr std::uint32_t kMbIconStop = 0x10;
inline constexpr std::uint32_t kMbIconExclamation = 0x30;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

class Prompt {
  public:
    virtual ~Prompt() = default;

    // Shows `text` under `caption` with the buttons and icon that `flags` name, modal to the
    // whole utility, and returns the answer (kIdOk, kIdCancel, ...), or 0 if it cannot be shown.
    virtual int ask(std::string_view text, std::string_view caption, std::uint32_t flags) = 0;
};

}  // namespace lreset
