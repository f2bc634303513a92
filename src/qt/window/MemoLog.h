// SPDX-License-Identifier: MIT
// MemoLog: the message log kept in a memo. Each line is appended at the end of the memo's
// text, whatever the user has selected there, and the memo scrolls to show it.
#pragma once

#include <string_view>

#include "MessageLog.h"

class TCoolMemo;

namespace lreset {

class MemoLog final : public MessageLog {
  public:
    // The memo must outlive the log.
    explicit MemoLog(TCoolMemo& memo) : memo_(memo) {}

    // `line` is UTF-8; bytes that are not valid UTF-8 show as replacement characters.
    void append(std::string_view line) override;

  private:
    TCoolMemo& memo_;
};

}  // namespace lreset
