// SPDX-License-Identifier: MIT
// A Hive that passes every call to a real one, except the one call a test marks to fail: the
// n-th call of a kind on a given name answers with a chosen status and changes nothing. It shows
// how the operations behave when the store lets them down.
#pragma once

#include <string>

#include "HiveWrapper.h"

namespace lreset::testing {

class FaultyHive : public HiveWrapper {
  public:
    enum class Call { kOpen, kCreate, kDelete, kSetValue, kQueryInfo, kEnum };

    explicit FaultyHive(Hive& real) : HiveWrapper(real) {}

    // Fails one `call` whose value name is `nameSuffix`, or whose key path ends with the names
    // in `nameSuffix`, compared without case; `skip` matching calls succeed first.
    void failWhen(Call call, std::string nameSuffix, RegStatus status = RegStatus::kAccessDenied,
                  int skip = 0);

    // The calls that can be made to fail; every other call goes to the real hive.
    RegStatus openKey(HiveKey parent, std::string_view subKey, RegAccess access,
                      HiveKey* result) override;
    RegStatus createKey(HiveKey parent, std::string_view subKey, RegAccess access, HiveKey* result,
                        bool* created) override;
    RegStatus queryInfoKey(HiveKey key, HiveKeyInfo* info) override;
    RegStatus enumKey(HiveKey key, std::uint32_t index, std::size_t capacity,
                      std::string* name) override;
    RegStatus deleteKey(HiveKey parent, std::string_view subKey) override;
    RegStatus setValue(HiveKey key, std::string_view name, std::uint32_t type,
                       std::span<const std::uint8_t> data) override;

  private:
    bool trips(Call call, std::string_view name);

    bool armed_ = false;
    Call call_ = Call::kOpen;
    std::string suffix_;
    RegStatus status_ = RegStatus::kSuccess;
    int skip_ = 0;
};

}  // namespace lreset::testing
