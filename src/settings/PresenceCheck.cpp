// SPDX-License-Identifier: MIT
// The presence check.
#include "PresenceCheck.h"

#include "LyranoSettings.h"
#include "TRegistry.h"

namespace lreset {

void runPresenceCheck(Hive& hive, MessageLog& log, EnableSwitch& reinit) {
    TRegistry registry(hive);
    registry.setRootKey(kHkeyCurrentUser);
    // Opening with create means a missing key is made (empty) and counts as found: only a key
    // that cannot be had with all rights is "not found".
    if (registry.OpenKey(lyrano::kMainKey, true)) {
        try {
            log.append("Database found");
        } catch (...) {
            // The log stays empty, so the check simply runs again at the next paint.
        }
    } else {
        log.append("Database not found");
        reinit.setEnabled(false);
    }
}

}  // namespace lreset
