// SPDX-License-Identifier: MIT
// Rules for the names in a hive, kept apart from any backend: how long a name is in the
// registry's own measure, how names compare without case, and how a key path splits.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Hive.h"

namespace lreset {

// Length of a UTF-8 name in UTF-16 code units (how the registry counts characters), or
// std::nullopt when the text is not well-formed UTF-8 or holds a NUL character.
std::optional<std::size_t> utf16Length(std::string_view utf8);

// The form under which names compare without case: every character of the Basic Multilingual
// Plane upper-cased by the Unicode simple mapping, from a table fixed in lreset (the hive stores
// folded names, so folding must never change with the system); characters beyond that plane
// are kept, as the registry keeps them. Two names are the same name when their folds are equal.
std::string foldCase(std::string_view utf8);

// Splits a key path relative to some key into its names. Trailing backslashes are accepted;
// a leading backslash gives kBadPathName, an empty name between two backslashes
// kBadPathName, a name longer than kMaxKeyNameLength or not UTF-8 kInvalidParameter.
// An empty path gives no names (the key itself).
RegStatus splitKeyPath(std::string_view path, std::vector<std::string>* names);

// Checks a key path as splitKeyPath does, without keeping its names; *depth receives how many
// there are.
RegStatus checkKeyPath(std::string_view path, std::size_t* depth);

// Why `name` cannot be the name of one key, for a person ("is empty", "holds a backslash",
// "holds a NUL character", "is not UTF-8", "is longer than 255 characters"), or empty when it
// can.
std::string keyNameFault(std::string_view name);

// Checks a value name against the registry's limits: kInvalidParameter when it is not UTF-8
// or longer than kMaxValueNameLength, else kSuccess.
RegStatus checkValueName(std::string_view name);

}  // namespace lreset
