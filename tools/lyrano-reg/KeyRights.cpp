// SPDX-License-Identifier: MIT
#include "KeyRights.h"

#include "OpenedKey.h"

namespace lreset {

RegStatus setKeyRightsAt(Hive& hive, std::string_view path, RegAccess granted) {
    // The empty path is HKEY_CURRENT_USER itself, and it is refused before anything is opened.
    if (path.empty()) {
        return RegStatus::kAccessDenied;
    }
    OpenedKey key(hive);
    // Read and write-DAC access is enough to change the key's rights.
    if (const RegStatus status = key.open(path, kReadControl | kWriteDac);
        status != RegStatus::kSuccess) {
        return status;
    }
    return hive.setKeyRights(key.get(), granted);
}

}  // namespace lreset
