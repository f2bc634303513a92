// SPDX-License-Identifier: MIT
// KeyChain: the keys from HKEY_CURRENT_USER down to the last key reached, each held open, so
// that the next key is reached from the deepest key the two paths share, one step per name
// below it, where a path from the root costs a step per level. .reg text lists a key's parents
// before it, as exports write it, so most keys are one step from the key before.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Hive.h"

namespace lreset {

class KeyChain {
  public:
    explicit KeyChain(Hive& hive) : hive_(hive) {}
    ~KeyChain() { cutTo(0); }

    KeyChain(const KeyChain&) = delete;
    KeyChain& operator=(const KeyChain&) = delete;

    // Reaches the key at `path` (KeyPath.h), creating it and any missing key above it, and holds
    // it with `access` at least. A key is passed through or reached whatever rights it grants
    // beyond that; only making a key needs its parent's leave. The hive's status on failure, and
    // then no key is current.
    RegStatus reach(std::string_view path, RegAccess access);

    // The key the last reach gave, 0 when it failed or none was asked for.
    HiveKey current() const { return reached_ ? currentKey() : 0; }

    // Closes every key held, as a deleted key must not be stepped through again.
    void clear() {
        cutTo(0);
        reached_ = false;
    }

  private:
    struct Link {
        std::string name;
        HiveKey key;
    };

    HiveKey currentKey() const { return links_.empty() ? kHkeyCurrentUser : links_.back().key; }
    // Opens `name` below the deepest key held and adds it to the chain.
    RegStatus stepDown(std::string_view name, RegAccess access);
    void cutTo(std::size_t length);

    Hive& hive_;
    std::vector<Link> links_;
    bool reached_ = false;
};

}  // namespace lreset
