// SPDX-License-Identifier: MIT
// How text that comes from outside the tool (a .reg line, a key or value name, a path, an
// argument) appears inside one of its messages: on one line, harmless to a terminal, and short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lreset {

// `text` with every control character written as an escape (\n, \r, \t, \0, \x1b, and
// \u0085-style for the C1 controls a terminal may obey) and every byte that is not UTF-8 as
// \xNN, cut after `limit` characters of the result with "…" added. Backslashes are kept as they
// are, since key paths are full of them.
std::string shownText(std::string_view text, std::size_t limit = 100);

}  // namespace lreset
