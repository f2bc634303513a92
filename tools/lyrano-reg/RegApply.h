// SPDX-License-Identifier: MIT
// Applies the operations read from .reg text to a hive, in order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Hive.h"
#include "KeyChain.h"
#include "RegOperation.h"

namespace lreset {

struct RegApplyFailure {
    std::size_t line = 0;  // of the operation that failed; 0 when no one line is to blame
    std::string message;   // what could not be done and the hive's reason
    // Whether the changes made before the failure stayed: only on a hive without batches.
    bool earlierKept = false;
};

// Applies operations one at a time as they come, each call standing on its own. A key is
// opened for writing only when values follow its [KEY] line, so a read-only key can be named
// without failing; a [KEY] line is therefore held until the next operation (or finish) tells.
// Deleting a missing key or value is no failure.
class RegApplier {
  public:
    explicit RegApplier(Hive& hive) : hive_(hive), chain_(hive) {}

    std::optional<RegApplyFailure> apply(RegOperation op);
    // Applies what is still held; call once after the last operation.
    std::optional<RegApplyFailure> finish();

  private:
    std::optional<RegApplyFailure> openPending(bool valuesFollow);
    std::optional<RegApplyFailure> applyNow(const RegOperation& op);

    Hive& hive_;
    KeyChain chain_;
    std::string currentPath_;
    std::optional<RegOperation> pendingKey_;
};

// Imports .reg text as one batch, reading and applying it as it goes, so that memory stays
// near the size of the text. A malformed text, a change the hive refuses or a kill half-way
// leaves the hive as it was. On a hive without batches the whole text is checked first, and a
// refused change keeps the changes before it (as regedit does); the failure says so.
std::optional<RegApplyFailure> importRegText(Hive& hive, std::string_view bytes);

}  // namespace lreset
