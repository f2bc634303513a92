// StreamLog: a message log that prints each line as soon as it is appended, so that a reset
// interrupted by a failure still shows how far it got.
#pragma once

#include <ostream>
#include <string_view>

#include "MessageLog.h"

namespace lreset {

class StreamLog final : public MessageLog {
  public:
    explicit StreamLog(std::ostream& out) : out_(out) {}

    void append(std::string_view line) override { out_ << line << '\n' << std::flush; }

  private:
    std::ostream& out_;
};

}  // namespace lreset
