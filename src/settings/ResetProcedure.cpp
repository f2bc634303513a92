// SPDX-License-Identifier: MIT
// The reset procedure.
#include "ResetProcedure.h"

#include <span>

#include "LyranoSettings.h"
#include "TRegistry.h"

namespace lreset {
namespace {

// A stage is reported done only once its line is in the log, so that the report and the log
// never disagree.
void logDone(MessageLog& log, ResetReport& report, ResetStage stage) {
    log.append(resetLine(stage));
    report.markDone(stage);
}

// Writes one key's defaults and reports it. Any failure here costs only this key's stage: the
// reset goes on with the next key, as a half-written key is still better than none.
void writeDefaults(TRegistry& registry, std::span<const lyrano::DefaultValue> defaults,
                   MessageLog& log, ResetReport& report, ResetStage stage) {
    try {
        for (const auto& entry : defaults) {
            registry.WriteInteger(entry.name, entry.value);
        }
        logDone(log, report, stage);
        registry.CloseKey();
    } catch (...) {
    }
}

}  // namespace

std::optional<ResetStage> ResetReport::firstMissing() const {
    for (std::size_t i = 0; i < done_.size(); ++i) {
        if (!done_[i]) {
            return static_cast<ResetStage>(i);
        }
    }
    return std::nullopt;
}

ResetReport runResetProcedure(Hive& hive, MessageLog& log, Prompt& prompt) {
    ResetReport report;
    if (prompt.ask(kResetWarningText, kResetWarningCaption, kResetWarningFlags) != kIdOk) {
        return report;
    }
    TRegistry registry(hive);
    registry.setRootKey(kHkeyCurrentUser);

    registry.DeleteKey(lyrano::kMainKey);
    registry.CreateKey(lyrano::kMainKey);
    logDone(log, report, ResetStage::kLyroRecreated);

    registry.DeleteKey(lyrano::kDirKey);
    registry.CreateKey(lyrano::kDirKey);
    logDone(log, report, ResetStage::kDirRecreated);

    if (registry.OpenKey(lyrano::kMainKey, true)) {
        writeDefaults(registry, lyrano::kMainDefaults, log, report, ResetStage::kLyroInit);
    }
    if (registry.OpenKey(lyrano::kSizePosKey, true)) {
        writeDefaults(registry, lyrano::kSizePosDefaults, log, report, ResetStage::kSizePosReinit);
    }
    registry.CloseKey();
    logDone(log, report, ResetStage::kAllDone);
    return report;
}

}  // namespace lreset
