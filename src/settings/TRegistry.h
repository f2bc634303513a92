// SPDX-License-Identifier: MIT
// TRegistry: the registry object that the settings operations create at their start and free
// at their end. It holds at most one open key, the current key, and resolves paths: a path
// that starts with a backslash is absolute (from the root key), any other is relative to the
// current key when there is one, else to the root key.
//
// Results and raises are those the operations rely on: DeleteKey and OpenKey report failure by
// returning false; CreateKey and WriteInteger raise ERegistryException.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Hive.h"

namespace lreset {

class TRegistry {
  public:
    // Root HKEY_CURRENT_USER, all access rights, lazy writing on, no current key.
    explicit TRegistry(Hive& hive);
    // Closes the current key, if any, as CloseKey does.
    ~TRegistry();

    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HiveKey RootKey() const { return rootKey_; }
    // Closes the current key when the root actually changes.
    void setRootKey(HiveKey root);

    HiveKey CurrentKey() const { return currentKey_; }
    const std::string& CurrentPath() const { return currentPath_; }
    RegAccess Access() const { return access_; }
    bool LazyWrite() const { return lazyWrite_; }

    // Removes the key with every key below it, deepest first. True only if the key itself was
    // removed; a missing key gives false and creates nothing. Never raises. The current key
    // is the same afterwards.
    bool DeleteKey(std::string_view key);

    // Creates the key and any missing key above it (an existing key is only opened), then
    // closes it again. Raises ERegistryException "Echec à la création de la clé <key>".
    bool CreateKey(std::string_view key);

    // Opens the key with all rights, creating it first when `canCreate` and the path is not
    // empty. On success it becomes the current key (the earlier one is closed); on failure the
    // result is false and the current key stays as it was.
    bool OpenKey(std::string_view key, bool canCreate);

    // Stores `value` as a four-byte little-endian REG_DWORD under `name` in the current key,
    // replacing a value of any type. Raises ERegistryException
    // "Echec à la définition des données pour '<name>'", also when no key is current.
    void WriteInteger(std::string_view name, std::int32_t value);

    // Closes the current key, if any. Never raises.
    void CloseKey();

  private:
    HiveKey baseKey(bool relative) const;
    void changeKey(HiveKey key, std::string path);

    Hive& hive_;
    HiveKey rootKey_ = kHkeyCurrentUser;
    HiveKey currentKey_ = 0;
    std::string currentPath_;
    RegAccess access_ = kKeyAllAccess;
    bool lazyWrite_ = true;
};

}  // namespace lreset
