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
#include "RegTextReader.h"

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

struct RegImportOptions {
    // Apply what Windows applies from a text with lines it skips, instead of refusing it.
    bool skipMalformed = false;
    // Takes each remark on the text as it is known: the lines applied other than written, and
    // with skipMalformed the lines skipped.
    RegRemarkSink remarks;
};

// Reads the whole text, keeping nothing, and says why an import of it would fail before
// anything is written: a refusal of the text, or (unless `skipMalformed`) the lines Windows
// skips, or (with it) that Windows skips every line.
std::optional<RegApplyFailure> checkRegText(DecodedRegText text, bool skipMalformed);

// Imports .reg text as one batch, reading and applying it as it goes, so that memory stays
// near the size of the text. A text refused as a whole, one with lines Windows skips (unless
// options.skipMalformed), a change the hive refuses or a kill half-way leaves the hive as it
// was. On a hive without batches the whole text is checked first, and a refused change keeps
// the changes before it (as regedit does); the failure says so.
std::optional<RegApplyFailure> importRegText(Hive& hive, DecodedRegText text,
                                             const RegImportOptions& options);
// The same from the bytes of a file, in any encoding readRegText takes.
std::optional<RegApplyFailure> importRegText(Hive& hive, std::string_view bytes,
                                             const RegImportOptions& options = {});

}  // namespace lreset
