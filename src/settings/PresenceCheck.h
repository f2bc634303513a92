// SPDX-License-Identifier: MIT
// The presence check: tells whether Lyrano's main settings key opens with all rights,
// creating it (and the keys above it) when it is missing.
#pragma once

#include "EnableSwitch.h"
#include "Hive.h"
#include "MessageLog.h"

namespace lreset {

// Appends "Database found" when the key opens; a failure of that append is dropped. Otherwise
// appends "Database not found" and switches `reinit` off; failures there leave the call.
void runPresenceCheck(Hive& hive, MessageLog& log, EnableSwitch& reinit);

}  // namespace lreset
