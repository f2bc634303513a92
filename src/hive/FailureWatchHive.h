// SPDX-License-Identifier: MIT
// FailureWatchHive: a hive that passes every call on to another and remembers the last one that
// failed for a reason worth telling (access denied, busy, unreadable...), and the first that
// failed because of the store itself. The reset reports its failures as fixed texts or not at
// all, and undoes itself whole after a failure of the store; this is how it knows, and how
// lyrano-reg still says why.
#pragma once

#include <optional>

#include "HiveWrapper.h"

namespace lreset {

class FailureWatchHive final : public HiveWrapper {
  public:
    // What failed last: whether it was opening or creating a key (a stage that then did not
    // run) or a change (a stage that broke off), and the hive's status.
    struct Failure {
        bool opening = false;
        RegStatus status = RegStatus::kSuccess;
    };

    using HiveWrapper::HiveWrapper;

    // The last failure, absence (kNotFound) and the end of an enumeration not counted.
    std::optional<Failure> lastFailure() const { return last_; }

    // The first failure of the store itself (see isStoreFailure), or kSuccess.
    RegStatus storeFailure() const { return storeFailure_; }

    RegStatus openKey(HiveKey parent, std::string_view subKey, RegAccess access,
                      HiveKey* result) override {
        return watch(true, HiveWrapper::openKey(parent, subKey, access, result));
    }
    RegStatus createKey(HiveKey parent, std::string_view subKey, RegAccess access, HiveKey* result,
                        bool* created) override {
        return watch(true, HiveWrapper::createKey(parent, subKey, access, result, created));
    }
    RegStatus queryInfoKey(HiveKey key, HiveKeyInfo* info) override {
        return watch(false, HiveWrapper::queryInfoKey(key, info));
    }
    RegStatus enumKey(HiveKey key, std::uint32_t index, std::size_t capacity,
                      std::string* name) override {
        return watch(false, HiveWrapper::enumKey(key, index, capacity, name));
    }
    RegStatus deleteKey(HiveKey parent, std::string_view subKey) override {
        return watch(false, HiveWrapper::deleteKey(parent, subKey));
    }
    RegStatus setValue(HiveKey key, std::string_view name, std::uint32_t type,
                       std::span<const std::uint8_t> data) override {
        return watch(false, HiveWrapper::setValue(key, name, type, data));
    }
    RegStatus queryValue(HiveKey key, std::string_view name, HiveValue* value) override {
        return watch(false, HiveWrapper::queryValue(key, name, value));
    }
    RegStatus enumValue(HiveKey key, std::uint32_t index, HiveValue* value) override {
        return watch(false, HiveWrapper::enumValue(key, index, value));
    }
    RegStatus deleteValue(HiveKey key, std::string_view name) override {
        return watch(false, HiveWrapper::deleteValue(key, name));
    }
    RegStatus setKeyRights(HiveKey key, RegAccess granted) override {
        return watch(false, HiveWrapper::setKeyRights(key, granted));
    }
    RegStatus storedKeyName(HiveKey parent, std::string_view name, std::string* stored) override {
        return watch(false, HiveWrapper::storedKeyName(parent, name, stored));
    }

  private:
    RegStatus watch(bool opening, RegStatus status) {
        if (status != RegStatus::kSuccess && status != RegStatus::kNotFound &&
            status != RegStatus::kNoMoreItems) {
            last_ = Failure{opening, status};
        }
        if (isStoreFailure(status) && storeFailure_ == RegStatus::kSuccess) {
            storeFailure_ = status;
        }
        return status;
    }

    std::optional<Failure> last_;
    RegStatus storeFailure_ = RegStatus::kSuccess;
};

}  // namespace lreset
