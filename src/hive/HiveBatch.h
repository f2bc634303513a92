// SPDX-License-Identifier: MIT
// HiveBatch: one batch of a hive for the length of a scope. Unless commit() is called, leaving
// the scope (by a return, a failure or an exception) undoes the calls made in it. A batch made
// for reading only (kRead) sees one state of the hive throughout. On a hive without batches it
// does nothing, and grouped() says so.
#pragma once

#include "Hive.h"

namespace lreset {

class HiveBatch {
  public:
    enum class Kind { kChange, kRead };

    explicit HiveBatch(Hive& hive, Kind kind = Kind::kChange)
        : hive_(hive), begun_(kind == Kind::kRead ? hive.beginReadBatch() : hive.beginBatch()) {}
    ~HiveBatch() {
        if (begun_ == RegStatus::kSuccess && !ended_) {
            hive_.endBatch(false);
        }
    }
    HiveBatch(const HiveBatch&) = delete;
    HiveBatch& operator=(const HiveBatch&) = delete;

    // Whether the batch could be begun: kSuccess, kNotSupported for a hive without batches
    // (the calls then stand on their own), or why the hive refused one (busy, say).
    RegStatus begun() const { return begun_; }
    bool grouped() const { return begun_ == RegStatus::kSuccess; }

    // Makes the calls take effect together; kSuccess without a batch.
    RegStatus commit() {
        if (!grouped() || ended_) {
            return RegStatus::kSuccess;
        }
        ended_ = true;
        return hive_.endBatch(true);
    }

  private:
    Hive& hive_;
    RegStatus begun_;
    bool ended_ = false;
};

}  // namespace lreset
