// SPDX-License-Identifier: MIT
// Changing the rights a key grants the current user: how lyrano-reg makes a key read-only
// (so that lreset cannot recreate or open it with all rights) and how it gives them back.
#pragma once

#include <string_view>

#include "Hive.h"

namespace lreset {

// Opens the key at `path` (below HKEY_CURRENT_USER, KeyPath.h) for changing its rights, then
// makes it grant exactly `granted` (kKeyRead, kKeyAllAccess, ...). kNotFound for a missing
// key, which is not created; the root's rights cannot change (kAccessDenied).
RegStatus setKeyRightsAt(Hive& hive, std::string_view path, RegAccess granted);

}  // namespace lreset
