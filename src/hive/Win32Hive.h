// SPDX-License-Identifier: MIT
// Win32Hive: the Hive interface over the Windows registry (advapi32), rooted at
// HKEY_CURRENT_USER. Each call is one registry call; its result code is passed on unchanged.
// It offers no batches: the registry's transactions (RegCreateKeyTransacted and its kin) are not
// there under Wine, so callers go call by call, as regedit does. Built only for Windows.
#pragma once

#include <unordered_set>

#include "Hive.h"

namespace lreset {

class Win32Hive final : public Hive {
  public:
    Win32Hive() = default;
    // Closes the registry handles still open through this object.
    ~Win32Hive() override;
    Win32Hive(const Win32Hive&) = delete;
    Win32Hive& operator=(const Win32Hive&) = delete;

    RegStatus openKey(HiveKey parent, std::string_view subKey, RegAccess access,
                      HiveKey* result) override;
    RegStatus createKey(HiveKey parent, std::string_view subKey, RegAccess access, HiveKey* result,
                        bool* created) override;
    RegStatus closeKey(HiveKey key) override;
    RegStatus queryInfoKey(HiveKey key, HiveKeyInfo* info) override;
    RegStatus enumKey(HiveKey key, std::uint32_t index, std::size_t capacity,
                      std::string* name) override;
    RegStatus deleteKey(HiveKey parent, std::string_view subKey) override;
    RegStatus setValue(HiveKey key, std::string_view name, std::uint32_t type,
                       std::span<const std::uint8_t> data) override;
    RegStatus queryValue(HiveKey key, std::string_view name, HiveValue* value) override;
    RegStatus enumValue(HiveKey key, std::uint32_t index, HiveValue* value) override;
    RegStatus deleteValue(HiveKey key, std::string_view name) override;
    RegStatus setKeyRights(HiveKey key, RegAccess granted) override;
    RegStatus beginBatch() override { return RegStatus::kNotSupported; }
    RegStatus beginReadBatch() override { return RegStatus::kNotSupported; }
    RegStatus endBatch(bool) override { return RegStatus::kNotSupported; }
    RegStatus storedKeyName(HiveKey parent, std::string_view name, std::string* stored) override;
    bool readOnly() const override { return false; }
    std::string unusableReason() const override { return {}; }

  private:
    // The handles this object opened and has not closed. A registry handle belongs to the
    // process, not to this object: without closing them here they would outlive it.
    std::unordered_set<HiveKey> open_;
};

}  // namespace lreset
