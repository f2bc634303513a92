// SPDX-License-Identifier: MIT
// The current user's hive on Windows: the registry itself.
#include "UserHive.h"
#include "Win32Hive.h"

namespace lreset {

std::filesystem::path userHivePath() {
    return {};
}

std::unique_ptr<Hive> openUserHive() {
    return std::make_unique<Win32Hive>();
}

}  // namespace lreset
