// SPDX-License-Identifier: MIT
// The presence check: tells whether Lyrano's main settings key opens with all rights,
// creating it (and the keys above it) when it is missing.
#pragma once

#include "EnableSwitch.h"
#include "Hive.h"
#include "MessageLog.h"

namespace lreset {

// Appends kDatabaseFound when the key opens; a failure of that append is dropped. Otherwise
// appends kDatabaseNotFound and switches `reinit` off; failures there leave the call. Returns
// whether the key opened, whatever became of the line.
bool runPresenceCheck(Hive& hive, MessageLog& log, EnableSwitch& reinit);

}  // namespace lreset
