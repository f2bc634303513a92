// SPDX-License-Identifier: MIT
// MessageLog: where the settings operations report their progress, one line at a time.
// The window's memo implements it; lyrano-reg prints the lines; tests record them.
#pragma once

#include <string_view>

namespace lreset {

class MessageLog {
  public:
    virtual ~MessageLog() = default;

    // Adds `line` (UTF-8, without line end) after every line already there. May throw a member
    // of the Exception family; the operations decide whether that failure is dropped.
    virtual void append(std::string_view line) = 0;
};

}  // namespace lreset
