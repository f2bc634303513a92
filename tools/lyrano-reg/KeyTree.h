// SPDX-License-Identifier: MIT
// Removal of a key together with every key below it, deepest first, as regedit's [-KEY] does.
#pragma once

#include <string>
#include <string_view>

#include "Hive.h"

namespace lreset {

// Removes the key at `path` (below HKEY_CURRENT_USER, KeyPath.h) and its whole subtree. It is
// not an error if the key does not exist: kSuccess, and nothing is created. On the first key
// that cannot be read or removed the walk stops with that status and *failedPath (if given)
// names the key. The whole walk is one batch, so the tree is then left whole; only on a hive
// without batches do the keys removed before stay removed. The root ("") gives kAccessDenied.
// The walk keeps its own stack, so the depth of the tree costs no recursion.
RegStatus deleteKeyTree(Hive& hive, std::string_view path, std::string* failedPath = nullptr);

}  // namespace lreset
