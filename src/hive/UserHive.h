// SPDX-License-Identifier: MIT
// The current user's hive, the one Lyrano itself uses. Which backend stands behind it is
// chosen when lreset is built: the real registry on Windows, an SQLite file elsewhere.
#pragma once

#include <filesystem>
#include <memory>

#include "Hive.h"

namespace lreset {

// Where the SQLite hive lives: $XDG_CONFIG_HOME/lyrano/hkcu.sqlite, or ~/.config/lyrano/...
// when XDG_CONFIG_HOME is unset, empty or relative. Meaningless on Windows.
std::filesystem::path userHivePath();

// Opens the current user's hive. Never fails: a hive that cannot be used answers every call
// with an error and says why through unusableReason(). Between uses it holds nothing open, so
// that the user may delete, move or copy over the file while a window waits.
std::unique_ptr<Hive> openUserHive();

}  // namespace lreset
