// SPDX-License-Identifier: MIT
#include "KeyTree.h"

#include <vector>

#include "HiveBatch.h"
#include "KeyPath.h"
#include "OpenedKey.h"

namespace lreset {

RegStatus deleteKeyTree(Hive& hive, std::string_view path, std::string* failedPath) {
    if (path.empty()) {
        if (failedPath) {
            *failedPath = "";
        }
        return RegStatus::kAccessDenied;
    }
    // All of it goes or none: the walk is one batch where the hive has them.
    HiveBatch batch(hive);
    if (!batch.grouped() && batch.begun() != RegStatus::kNotSupported) {
        if (failedPath) {
            *failedPath = std::string(path);
        }
        return batch.begun();
    }
    // Each round either descends to the first remaining subkey or removes a key that has none
    // left; every key is removed once, so the walk ends.
    std::vector<std::string> pending{std::string(path)};
    std::string vanished;
    while (!pending.empty()) {
        const std::string& current = pending.back();
        std::string child;
        RegStatus status = RegStatus::kSuccess;
        {
            OpenedKey key(hive);
            status = key.open(current, kKeyRead);
            if (status == RegStatus::kNotFound && (pending.size() == 1 || current != vanished)) {
                // Gone already, which is what we want. A subkey that its parent keeps listing
                // but that never opens would bring the walk back here forever, so a second
                // miss of the same key is a failure.
                vanished = current;
                pending.pop_back();
                continue;
            }
            if (status == RegStatus::kSuccess) {
                status = hive.enumKey(key.get(), 0, kMaxKeyNameLength + 1, &child);
            }
        }
        if (status == RegStatus::kSuccess) {
            pending.push_back(childKeyPath(current, child));
            continue;
        }
        if (status == RegStatus::kNoMoreItems) {
            status = hive.deleteKey(kHkeyCurrentUser, current);
            if (status == RegStatus::kNotFound) {
                status = RegStatus::kSuccess;
            }
        }
        if (status != RegStatus::kSuccess) {
            if (failedPath) {
                *failedPath = current;
            }
            return status;
        }
        pending.pop_back();
    }
    if (const RegStatus st = batch.commit(); st != RegStatus::kSuccess) {
        if (failedPath) {
            *failedPath = std::string(path);
        }
        return st;
    }
    return RegStatus::kSuccess;
}

}  // namespace lreset
