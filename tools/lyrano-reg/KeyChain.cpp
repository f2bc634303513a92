// SPDX-License-Identifier: MIT
#include "KeyChain.h"

#include "RegName.h"

#include <algorithm>

namespace lreset {

RegStatus KeyChain::reach(std::string_view path, RegAccess access) {
    reached_ = false;
    std::vector<std::string> names;
    if (const RegStatus st = splitKeyPath(path, &names); st != RegStatus::kSuccess) {
        return st;
    }
    std::size_t shared = 0;
    while (shared < links_.size() && shared < names.size() &&
           links_[shared].name == names[shared]) {
        ++shared;
    }
    // The key asked for is opened again when it is already held: it may be wanted with more
    // rights now.
    cutTo(std::min(shared, names.empty() ? 0 : names.size() - 1));
    for (std::size_t i = links_.size(); i < names.size(); ++i) {
        // A key passed through is only a parent: it needs no rights of its own.
        const RegAccess needed = i + 1 == names.size() ? access : 0;
        if (const RegStatus st = stepDown(names[i], needed); st != RegStatus::kSuccess) {
            return st;
        }
    }
    reached_ = true;
    return RegStatus::kSuccess;
}

RegStatus KeyChain::stepDown(std::string_view name, RegAccess access) {
    // Held for making the next key below it too; a key that does not let keys be made below it
    // is still reached, and making one there then fails as it should.
    const HiveKey parent = currentKey();
    HiveKey key = 0;
    RegStatus status = hive_.createKey(parent, name, access | kKeyCreateSubKey, &key, nullptr);
    if (status == RegStatus::kAccessDenied &&
        hive_.openKey(parent, name, access, &key) == RegStatus::kSuccess) {
        status = RegStatus::kSuccess;
    }
    if (status == RegStatus::kSuccess) {
        links_.push_back(Link{std::string(name), key});
    }
    return status;
}

void KeyChain::cutTo(std::size_t length) {
    while (links_.size() > length) {
        hive_.closeKey(links_.back().key);
        links_.pop_back();
    }
}

}  // namespace lreset
