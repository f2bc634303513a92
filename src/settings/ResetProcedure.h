// SPDX-License-Identifier: MIT
// The reset procedure: after the user confirms a warning, deletes and recreates Lyrano's keys
// and writes the default values, appending a stage's line to the log after each stage, and
// reports which stages got that far.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Hive.h"
#include "MessageLog.h"
#include "ProductTexts.h"
#include "Prompt.h"

namespace lreset {

// The buttons and icon of the warning (kResetWarningText under kResetWarningCaption).
inline constexpr std::uint32_t kResetWarningFlags = kMbOkCancel | kMbIconExclamation;

// The stages of a reset, in the order they run; each ends by logging its line of kResetLines.
enum class ResetStage : std::size_t {
    kLyroRecreated,
    kDirRecreated,
    kLyroInit,
    kSizePosReinit,
    kAllDone,
};
inline constexpr std::size_t kResetStageCount = kResetLines.size();
static_assert(static_cast<std::size_t>(ResetStage::kAllDone) + 1 == kResetStageCount,
              "one line per stage");

// The line that `stage` logs when it is done.
constexpr std::string_view resetLine(ResetStage stage) {
    return kResetLines[static_cast<std::size_t>(stage)];
}

// Which stages of one run are done, a stage being done once its line is in the log.
class ResetReport {
  public:
    bool done(ResetStage stage) const { return done_[static_cast<std::size_t>(stage)]; }
    void markDone(ResetStage stage) { done_[static_cast<std::size_t>(stage)] = true; }

    // The first stage that is not done, or nothing after a whole run.
    std::optional<ResetStage> firstMissing() const;

    // The first key (a path such as lyrano::kMainKey) that the reset meant to delete and found
    // still there afterwards, its old contents with it; nothing when every deletion happened.
    // The stage after the deletion still logs its line, as it always has.
    std::optional<std::string_view> notDeleted() const { return notDeleted_; }
    void markNotDeleted(std::string_view key) {
        if (!notDeleted_) {
            notDeleted_ = key;
        }
    }

  private:
    std::array<bool, kResetStageCount> done_{};
    std::optional<std::string_view> notDeleted_;
};

// Does nothing, and reports no stage done, unless `prompt` answers kIdOk. Failures while
// writing the values of a key are dropped and only that key's stage is not done; a failure to
// recreate a key leaves the call as ERegistryException, and so does any failure of the log
// outside those writes.
ResetReport runResetProcedure(Hive& hive, MessageLog& log, Prompt& prompt);

}  // namespace lreset
