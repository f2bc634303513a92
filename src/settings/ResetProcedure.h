// SPDX-License-Identifier: MIT
// The reset procedure: after the user confirms a warning, deletes and recreates Lyrano's keys
// and writes the default values, appending a line to the log after each stage.
#pragma once

#include <string_view>

#include "Hive.h"
#include "MessageLog.h"
#include "Prompt.h"

namespace lreset {

inline constexpr std::string_view kResetWarningText =
    "The Lyrano registries will be reinitialized. You may loose some of your settings.     "
    "Les registres de Lyrano vont etre reinitialises. Vous risquez de perdre certains de vos "
    "parametres";
inline constexpr std::string_view kResetWarningCaption = "Lreset  Warning";
inline constexpr std::uint32_t kResetWarningFlags = kMbOkCancel | kMbIconExclamation;

// Does nothing unless `prompt` answers kIdOk. Failures while writing the values of a key are
// dropped and only that key's line is missing; a failure to recreate a key leaves the call as
// ERegistryException, and so does any failure of the log outside those writes.
void runResetProcedure(Hive& hive, MessageLog& log, Prompt& prompt);

}  // namespace lreset
