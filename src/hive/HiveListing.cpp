// SPDX-License-Identifier: MIT
// The listings of a key for a hive that can only enumerate: one call per item, as the registry
// itself is walked.
#include "Hive.h"

namespace lreset {

RegStatus Hive::listSubkeys(HiveKey key, std::vector<std::string>* names) {
    std::vector<std::string> found;
    for (std::uint32_t i = 0;; ++i) {
        std::string name;
        const RegStatus st = enumKey(key, i, kMaxKeyNameLength + 1, &name);
        if (st == RegStatus::kNoMoreItems) {
            break;
        }
        if (st != RegStatus::kSuccess) {
            return st;
        }
        found.push_back(std::move(name));
    }
    if (names) {
        *names = std::move(found);
    }
    return RegStatus::kSuccess;
}

RegStatus Hive::listValues(HiveKey key, std::vector<HiveValue>* values) {
    std::vector<HiveValue> found;
    for (std::uint32_t i = 0;; ++i) {
        HiveValue value;
        const RegStatus st = enumValue(key, i, &value);
        if (st == RegStatus::kNoMoreItems) {
            break;
        }
        if (st != RegStatus::kSuccess) {
            return st;
        }
        found.push_back(std::move(value));
    }
    if (values) {
        *values = std::move(found);
    }
    return RegStatus::kSuccess;
}

}  // namespace lreset
