// SPDX-License-Identifier: MIT
// OpenedKey: a hive key reached by its path from HKEY_CURRENT_USER (KeyPath.h), closed again
// when the object goes or opens another key. The root itself ("") is used through its
// predefined handle, which is never closed.
#pragma once

#include <string_view>

#include "Hive.h"

namespace lreset {

class OpenedKey {
  public:
    explicit OpenedKey(Hive& hive) : hive_(hive) {}
    ~OpenedKey() { close(); }

    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;

    // Opens the existing key at `path` with `access`; the hive's status on failure, and then
    // no key is held.
    RegStatus open(std::string_view path, RegAccess access) {
        return take(
            path, [&](HiveKey* key) { return hive_.openKey(kHkeyCurrentUser, path, access, key); });
    }

    // Opens the existing key `name` below the open key `parent`, which costs one step where a
    // path from the root costs one per level.
    RegStatus openBelow(HiveKey parent, std::string_view name, RegAccess access) {
        return take(name, [&](HiveKey* key) { return hive_.openKey(parent, name, access, key); });
    }

    // As open, creating the key and any missing key above it first.
    RegStatus create(std::string_view path, RegAccess access) {
        return take(path, [&](HiveKey* key) {
            return hive_.createKey(kHkeyCurrentUser, path, access, key, nullptr);
        });
    }

    // The handle, 0 when no key is held.
    HiveKey get() const { return key_; }

    void close() {
        if (key_ != 0 && key_ != kHkeyCurrentUser) {
            hive_.closeKey(key_);
        }
        key_ = 0;
    }

  private:
    template <class Opener>
    RegStatus take(std::string_view path, Opener&& opener) {
        close();
        if (path.empty()) {
            key_ = kHkeyCurrentUser;
            return RegStatus::kSuccess;
        }
        HiveKey key = 0;
        const RegStatus status = opener(&key);
        if (status == RegStatus::kSuccess) {
            key_ = key;
        }
        return status;
    }

    Hive& hive_;
    HiveKey key_ = 0;
};

}  // namespace lreset
