// SPDX-License-Identifier: MIT
// The reset procedure.
#include "ResetProcedure.h"

#include <span>

#include "HiveOperation.h"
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

// Deletes `path` with all below it, and notes in `report` when it is still there afterwards.
// An absent key is no failure: a first reset finds none.
void deleteTree(TRegistry& registry, Hive& hive, std::string_view path, ResetReport& report) {
    if (registry.DeleteKey(path)) {
        return;
    }
    HiveKey key = 0;
    const RegStatus st = hive.openKey(kHkeyCurrentUser, path.substr(1), kKeyRead, &key);
    if (st == RegStatus::kSuccess) {
        hive.closeKey(key);
    }
    if (st != RegStatus::kNotFound) {
        report.markNotDeleted(path);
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
    // A busy hive is waited for once over the whole reset, so that the window does not freeze
    // for a wait per call.
    const HiveOperation operation(hive);
    TRegistry registry(hive);
    registry.setRootKey(kHkeyCurrentUser);

    deleteTree(registry, hive, lyrano::kMainKey, report);
    registry.CreateKey(lyrano::kMainKey);
    logDone(log, report, ResetStage::kLyroRecreated);

    deleteTree(registry, hive, lyrano::kDirKey, report);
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
