// SPDX-License-Identifier: MIT
// The reset procedure.
//
// The whole reset is one batch of the hive. A failure of the store under it (a full disk, an
// I/O error, a busy or stopped hive) undoes all of it, and its lines are logged only once it is
// kept, so that the log never says "done" for a change the hive does not hold. A key that
// cannot be made or written for a reason of its own (its rights) fails as the registry fails,
// and what ran before it is kept.
#include "ResetProcedure.h"

#include <exception>
#include <span>
#include <vector>

#include "Exception.h"
#include "FailureWatchHive.h"
#include "HiveBatch.h"
#include "HiveOperation.h"
#include "LyranoSettings.h"
#include "TRegistry.h"

namespace lreset {
namespace {

// The stages a run got through, in order, to be logged once the run is kept.
using Reached = std::vector<ResetStage>;

// Writes one key's defaults. Any failure here costs only this key's stage: the reset goes on
// with the next key, as a half-written key is still better than none.
void writeDefaults(TRegistry& registry, std::span<const lyrano::DefaultValue> defaults,
                   Reached& reached, ResetStage stage) {
    try {
        for (const auto& entry : defaults) {
            registry.WriteInteger(entry.name, entry.value);
        }
        reached.push_back(stage);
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

// The reset's changes, in the order the user was promised; a failure to recreate a key leaves
// as ERegistryException after the stages before it.
void runStages(Hive& hive, Reached& reached, ResetReport& report) {
    TRegistry registry(hive);
    registry.setRootKey(kHkeyCurrentUser);

    deleteTree(registry, hive, lyrano::kMainKey, report);
    registry.CreateKey(lyrano::kMainKey);
    reached.push_back(ResetStage::kLyroRecreated);

    deleteTree(registry, hive, lyrano::kDirKey, report);
    registry.CreateKey(lyrano::kDirKey);
    reached.push_back(ResetStage::kDirRecreated);

    if (registry.OpenKey(lyrano::kMainKey, true)) {
        writeDefaults(registry, lyrano::kMainDefaults, reached, ResetStage::kLyroInit);
    }
    if (registry.OpenKey(lyrano::kSizePosKey, true)) {
        writeDefaults(registry, lyrano::kSizePosDefaults, reached, ResetStage::kSizePosReinit);
    }
}

// Logs the stages of a run that was kept, and "All done" when it ran to its end. A stage is
// reported done only once its line is in the log. The lines of the two key writes are guarded as
// their writes are: a failure to log one is dropped.
void logReached(MessageLog& log, const Reached& reached, bool ranToEnd, ResetReport& report) {
    for (const ResetStage stage : reached) {
        const bool guarded = stage == ResetStage::kLyroInit || stage == ResetStage::kSizePosReinit;
        try {
            log.append(resetLine(stage));
            report.markDone(stage);
        } catch (...) {
            if (!guarded) {
                throw;
            }
        }
    }
    if (ranToEnd) {
        log.append(resetLine(ResetStage::kAllDone));
        report.markDone(ResetStage::kAllDone);
    }
}

[[noreturn]] void raiseNotKept(RegStatus status) {
    throw ERegistryException(std::string(kResetNotKeptText) + describe(status));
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
    // A damaged file is refused whole before the first change: every call then fails, and the
    // reset with its first CreateKey, having changed nothing.
    hive.verify();
    FailureWatchHive watched(hive);
    Reached reached;
    std::exception_ptr failure;
    {
        HiveBatch batch(watched);
        if (isStoreFailure(batch.begun())) {
            raiseNotKept(batch.begun());
        }
        try {
            runStages(watched, reached, report);
        } catch (...) {
            failure = std::current_exception();
        }
        // A store without batches (the registry) keeps each call as it goes, as it always has.
        const RegStatus lost = watched.storeFailure();
        if (batch.grouped() && lost != RegStatus::kSuccess) {
            raiseNotKept(lost);
        }
        if (const RegStatus kept = batch.commit(); kept != RegStatus::kSuccess) {
            raiseNotKept(kept);
        }
    }
    logReached(log, reached, failure == nullptr, report);
    if (failure) {
        std::rethrow_exception(failure);
    }
    return report;
}

}  // namespace lreset
