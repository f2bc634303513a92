// A Hive that passes every call to a real one, except the one call a test marks to fail: the
// n-th call of a kind on a given name answers with a chosen status and changes nothing. It shows
// how the operations behave when the store lets them down.
#pragma once

#include <functional>
#include <string>

#include "Hive.h"

namespace lreset::testing {

class FaultyHive : public Hive {
  public:
    enum class Call { kOpen, kCreate, kDelete, kSetValue, kQueryInfo, kEnum };

    explicit FaultyHive(Hive& real) : real_(real) {}

    // Fails one `call` whose value name is `name`, or whose key path ends with the names in
    // `name`, compared without case; `skip` matching calls succeed first.
    void failWhen(Call call, std::string nameSuffix, RegStatus status = RegStatus::kAccessDenied,
                  int skip = 0);

    RegStatus openKey(HiveKey parent, std::string_view subKey, RegAccess access,
                      HiveKey* result) override;
    RegStatus createKey(HiveKey parent, std::string_view subKey, RegAccess access, HiveKey* result,
                        bool* created) override;
    RegStatus closeKey(HiveKey key) override { return real_.closeKey(key); }
    RegStatus queryInfoKey(HiveKey key, HiveKeyInfo* info) override;
    RegStatus enumKey(HiveKey key, std::uint32_t index, std::size_t capacity,
                      std::string* name) override;
    RegStatus deleteKey(HiveKey parent, std::string_view subKey) override;
    RegStatus setValue(HiveKey key, std::string_view name, std::uint32_t type,
                       std::span<const std::uint8_t> data) override;
    RegStatus queryValue(HiveKey key, std::string_view name, HiveValue* value) override {
        return real_.queryValue(key, name, value);
    }
    RegStatus enumValue(HiveKey key, std::uint32_t index, HiveValue* value) override {
        return real_.enumValue(key, index, value);
    }
    RegStatus deleteValue(HiveKey key, std::string_view name) override {
        return real_.deleteValue(key, name);
    }
    RegStatus setKeyRights(HiveKey key, RegAccess granted) override {
        return real_.setKeyRights(key, granted);
    }
    std::string unusableReason() const override { return real_.unusableReason(); }

  private:
    bool trips(Call call, std::string_view name);

    Hive& real_;
    bool armed_ = false;
    Call call_ = Call::kOpen;
    std::string suffix_;
    RegStatus status_ = RegStatus::kSuccess;
    int skip_ = 0;
};

}  // namespace lreset::testing
