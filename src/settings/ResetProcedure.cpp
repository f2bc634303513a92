// SPDX-License-Identifier: MIT
// The reset procedure.
#include "ResetProcedure.h"

#include <span>

#include "LyranoSettings.h"
#include "TRegistry.h"

namespace lreset {
namespace {

// Writes one key's defaults and reports it. Any failure here costs only this key's line: the
// reset goes on with the next key, as a half-written key is still better than none.
void writeDefaults(TRegistry& registry, std::span<const lyrano::DefaultValue> defaults,
                   MessageLog& log, std::string_view doneLine) {
    try {
        for (const auto& entry : defaults) {
            registry.WriteInteger(entry.name, entry.value);
        }
        log.append(doneLine);
        registry.CloseKey();
    } catch (...) {
    }
}

}  // namespace

void runResetProcedure(Hive& hive, MessageLog& log, Prompt& prompt) {
    if (prompt.ask(kResetWarningText, kResetWarningCaption, kResetWarningFlags) != kIdOk) {
        return;
    }
    TRegistry registry(hive);
    registry.setRootKey(kHkeyCurrentUser);

    registry.DeleteKey(lyrano::kMainKey);
    registry.CreateKey(lyrano::kMainKey);
    log.append("Lyro recreated ... done");

    registry.DeleteKey(lyrano::kDirKey);
    registry.CreateKey(lyrano::kDirKey);
    log.append("Ldir/Dir recreated ... done");

    if (registry.OpenKey(lyrano::kMainKey, true)) {
        writeDefaults(registry, lyrano::kMainDefaults, log, "Lyro init done");
    }
    if (registry.OpenKey(lyrano::kSizePosKey, true)) {
        writeDefaults(registry, lyrano::kSizePosDefaults, log, "Ldir\\SizePos reinit done");
    }
    registry.CloseKey();
    log.append("All done");
}

}  // namespace lreset
