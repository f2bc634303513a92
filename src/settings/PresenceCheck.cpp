// SPDX-License-Identifier: MIT
// The presence check.
#include "PresenceCheck.h"

#include "LyranoSettings.h"
#include "ProductTexts.h"
#include "TRegistry.h"

namespace lreset {

bool runPresenceCheck(Hive& hive, MessageLog& log, EnableSwitch& reinit) {
    TRegistry registry(hive);
    registry.setRootKey(kHkeyCurrentUser);
    // Opening with create means a missing key is made (empty) and counts as found: only a key
    // that cannot be had with all rights is "not found".
    if (registry.OpenKey(lyrano::kMainKey, true)) {
        try {
            log.append(kDatabaseFound);
        } catch (...) {
            // The log stays empty, so the check simply runs again at the next paint.
        }
        return true;
    }
    log.append(kDatabaseNotFound);
    reinit.setEnabled(false);
    return false;
}

}  // namespace lreset
