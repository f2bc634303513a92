// SPDX-License-Identifier: MIT
// HiveOperation: one operation of a hive (see Hive::beginOperation) for the length of a scope,
// however the scope is left.
#pragma once

#include "Hive.h"

namespace lreset {

class HiveOperation {
  public:
    explicit HiveOperation(Hive& hive) : hive_(hive) { hive_.beginOperation(); }
    ~HiveOperation() { hive_.endOperation(); }
    HiveOperation(const HiveOperation&) = delete;
    HiveOperation& operator=(const HiveOperation&) = delete;

  private:
    Hive& hive_;
};

}  // namespace lreset
