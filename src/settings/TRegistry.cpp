// SPDX-License-Identifier: MIT
// TRegistry over a Hive.
#include "TRegistry.h"

#include <array>
#include <cstdint>
#include <string>

#include "Exception.h"

namespace lreset {
namespace {

// A path that starts with a backslash is resolved from the root; the backslash itself is not
// part of the path the hive sees. Strips it, and tells whether it was there.
bool stripRootBackslash(std::string_view& path) {
    if (!path.empty() && path.front() == '\\') {
        path.remove_prefix(1);
        return true;
    }
    return false;
}

}  // namespace

TRegistry::TRegistry(Hive& hive) : hive_(hive) {}

TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::setRootKey(HiveKey root) {
    if (root != rootKey_) {
        CloseKey();
        rootKey_ = root;
    }
}

HiveKey TRegistry::baseKey(bool relative) const {
    return (currentKey_ == 0 || !relative) ? rootKey_ : currentKey_;
}

void TRegistry::changeKey(HiveKey key, std::string path) {
    CloseKey();
    currentKey_ = key;
    currentPath_ = std::move(path);
}

bool TRegistry::DeleteKey(std::string_view key) {
    std::string_view path = key;
    const bool relative = !stripRootBackslash(path);
    const HiveKey oldKey = currentKey_;
    HiveKey doomed = 0;
    const RegStatus opened = hive_.openKey(baseKey(relative), path, access_, &doomed);
    if (opened == RegStatus::kNotFound) {
        // Nothing to delete; asking the hive again would only wait for its write lock.
        return false;
    }
    if (opened == RegStatus::kSuccess) {
        // While the subkeys go, the doomed key is the current one, so their bare names resolve
        // below it. Indices run from the last down, so each removal leaves the lower ones valid.
        currentKey_ = doomed;
        HiveKeyInfo info;
        if (hive_.queryInfoKey(doomed, &info) == RegStatus::kSuccess) {
            const std::size_t capacity = std::size_t{info.maxSubKeyNameLength} + 1;
            for (std::int64_t i = std::int64_t{info.subKeyCount} - 1; i >= 0; --i) {
                std::string name;
                if (hive_.enumKey(doomed, static_cast<std::uint32_t>(i), capacity, &name) ==
                    RegStatus::kSuccess) {
                    DeleteKey(name);
                }
            }
        }
        currentKey_ = oldKey;
        hive_.closeKey(doomed);
    }
    return hive_.deleteKey(baseKey(relative), path) == RegStatus::kSuccess;
}

bool TRegistry::CreateKey(std::string_view key) {
    std::string_view path = key;
    const bool relative = !stripRootBackslash(path);
    HiveKey created = 0;
    if (hive_.createKey(baseKey(relative), path, kKeyAllAccess, &created, nullptr) !=
        RegStatus::kSuccess) {
        throw ERegistryException("Echec à la création de la clé " + std::string(key));
    }
    hive_.closeKey(created);
    return true;
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
    std::string_view path = key;
    const bool relative = !stripRootBackslash(path);
    HiveKey opened = 0;
    const RegStatus status =
        (!canCreate || path.empty())
            ? hive_.openKey(baseKey(relative), path, access_, &opened)
            : hive_.createKey(baseKey(relative), path, access_, &opened, nullptr);
    if (status != RegStatus::kSuccess) {
        return false;
    }
    std::string fullPath(path);
    if (currentKey_ != 0 && relative) {
        fullPath = currentPath_ + "\\" + fullPath;
    }
    changeKey(opened, std::move(fullPath));
    return true;
}

void TRegistry::WriteInteger(std::string_view name, std::int32_t value) {
    const std::array<std::uint8_t, 4> bytes = dwordBytes(static_cast<std::uint32_t>(value));
    // With no key current there is no handle to write to; the hive refuses handle 0.
    if (hive_.setValue(currentKey_, name, kRegDword, bytes) != RegStatus::kSuccess) {
        throw ERegistryException("Echec à la définition des données pour '" + std::string(name) +
                                 "'");
    }
}

void TRegistry::CloseKey() {
    if (currentKey_ != 0) {
        // Lazy writing: closing only releases the handle; the hive commits every call already.
        hive_.closeKey(currentKey_);
        currentKey_ = 0;
        currentPath_.clear();
    }
}

}  // namespace lreset
