// SPDX-License-Identifier: MIT
// The text that the failure display shows for a failure's message: the message itself, with a
// full stop added when it ends in a character that sorts above '.', a letter, a digit, '?', ':'
// or any non-ASCII character among them. A message ending in '.', '!', ',', '-', ')', a quote,
// a blank or a line break, and an empty message, are shown as they are.
#pragma once

#include <string>
#include <string_view>

namespace lreset {

// `message` is UTF-8; only its last byte is looked at, and every byte of a non-ASCII
// character is above '.', so such an ending gains the full stop too.
std::string failureText(std::string_view message);

}  // namespace lreset
