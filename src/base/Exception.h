// SPDX-License-Identifier: MIT
// The failure family of lreset. Every failure that the utility raises on purpose is an
// `Exception` carrying its message text (UTF-8). Handlers either catch a whole stage and drop
// it, or let it leave the handler, where the application shell shows the message.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace lreset {

// Root of the family: a failure with a message, nothing else.
class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// A registry call failed where the registry object promises to raise (key creation, value write).
class ERegistryException : public Exception {
  public:
    using Exception::Exception;
};

// The silent member: it ends a handler but is never shown to the user.
class EAbort : public Exception {
  public:
    using Exception::Exception;
};

// An operation was asked of an object in a state that cannot carry it out.
class EInvalidOperation : public Exception {
  public:
    using Exception::Exception;
};

// A component could not be registered with the form designer.
class EComponentError : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace lreset
