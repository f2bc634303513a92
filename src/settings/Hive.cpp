// SPDX-License-Identifier: MIT
// What any hive can do with the calls of the interface alone.
#include "Hive.h"

#include "RegName.h"

namespace lreset {

RegStatus storedKeyNameByListing(Hive& hive, HiveKey parent, std::string_view name,
                                 std::string* stored) {
    const std::string folded = foldCase(name);
    std::string candidate;
    for (std::uint32_t i = 0;; ++i) {
        const RegStatus status = hive.enumKey(parent, i, kMaxKeyNameLength + 1, &candidate);
        if (status == RegStatus::kNoMoreItems) {
            return RegStatus::kNotFound;
        }
        if (status != RegStatus::kSuccess) {
            return status;
        }
        if (foldCase(candidate) == folded) {
            if (stored) {
                *stored = std::move(candidate);
            }
            return RegStatus::kSuccess;
        }
    }
}

}  // namespace lreset
