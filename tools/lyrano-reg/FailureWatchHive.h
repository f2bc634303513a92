// SPDX-License-Identifier: MIT
// FailureWatchHive: a hive that passes every call on to another and remembers the last one that
// failed for a reason worth telling (access denied, busy, unreadable...). The reset reports its
// failures as fixed texts or not at all; this is how lyrano-reg still says why one happened.
#pragma once

#include <optional>

#include "Hive.h"

namespace lreset {

class FailureWatchHive final : public Hive {
  public:
    // What failed last: whether it was opening or creating a key (a stage that then did not
    // run) or a change (a stage that broke off), and the hive's status.
    struct Failure {
        bool opening = false;
        RegStatus status = RegStatus::kSuccess;
    };

    explicit FailureWatchHive(Hive& real) : real_(real) {}

    // The last failure, absence (kNotFound) and the end of an enumeration not counted.
    std::optional<Failure> lastFailure() const { return last_; }

    RegStatus openKey(HiveKey parent, std::string_view subKey, RegAccess access,
                      HiveKey* result) override {
        return watch(true, real_.openKey(parent, subKey, access, result));
    }
    RegStatus createKey(HiveKey parent, std::string_view subKey, RegAccess access, HiveKey* result,
                        bool* created) override {
        return watch(true, real_.createKey(parent, subKey, access, result, created));
    }
    RegStatus closeKey(HiveKey key) override { return real_.closeKey(key); }
    RegStatus queryInfoKey(HiveKey key, HiveKeyInfo* info) override {
        return watch(false, real_.queryInfoKey(key, info));
    }
    RegStatus enumKey(HiveKey key, std::uint32_t index, std::size_t capacity,
                      std::string* name) override {
        return watch(false, real_.enumKey(key, index, capacity, name));
    }
    RegStatus deleteKey(HiveKey parent, std::string_view subKey) override {
        return watch(false, real_.deleteKey(parent, subKey));
    }
    RegStatus setValue(HiveKey key, std::string_view name, std::uint32_t type,
                       std::span<const std::uint8_t> data) override {
        return watch(false, real_.setValue(key, name, type, data));
    }
    RegStatus queryValue(HiveKey key, std::string_view name, HiveValue* value) override {
        return watch(false, real_.queryValue(key, name, value));
    }
    RegStatus enumValue(HiveKey key, std::uint32_t index, HiveValue* value) override {
        return watch(false, real_.enumValue(key, index, value));
    }
    RegStatus deleteValue(HiveKey key, std::string_view name) override {
        return watch(false, real_.deleteValue(key, name));
    }
    RegStatus setKeyRights(HiveKey key, RegAccess granted) override {
        return watch(false, real_.setKeyRights(key, granted));
    }
    RegStatus beginBatch() override { return real_.beginBatch(); }
    RegStatus endBatch(bool commit) override { return real_.endBatch(commit); }
    RegStatus storedKeyName(HiveKey parent, std::string_view name, std::string* stored) override {
        return watch(false, real_.storedKeyName(parent, name, stored));
    }
    bool readOnly() const override { return real_.readOnly(); }
    std::string unusableReason() const override { return real_.unusableReason(); }

  private:
    RegStatus watch(bool opening, RegStatus status) {
        if (status != RegStatus::kSuccess && status != RegStatus::kNotFound &&
            status != RegStatus::kNoMoreItems) {
            last_ = Failure{opening, status};
        }
        return status;
    }

    Hive& real_;
    std::optional<Failure> last_;
};

}  // namespace lreset
