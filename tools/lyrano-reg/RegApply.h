// Applies the operations read from .reg text to a hive, in order.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "Hive.h"
#include "RegOperation.h"

namespace lreset {

struct RegApplyFailure {
    std::size_t line = 0;  // of the operation that failed
    std::string message;   // what could not be done and the hive's reason
};

// Stops at the first operation the hive refuses and reports it; the operations before it stay
// applied, since each hive call stands on its own. A key is opened for writing only when values
// follow its [KEY] line, so a read-only key can be named without failing. Deleting a missing
// key or value is no failure.
std::optional<RegApplyFailure> applyRegOperations(Hive& hive,
                                                  std::span<const RegOperation> operations);

}  // namespace lreset
