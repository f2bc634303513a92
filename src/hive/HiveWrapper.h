// SPDX-License-Identifier: MIT
// HiveWrapper: a Hive that passes every call on to another one, unchanged. A hive that changes
// or watches a few calls (lyrano-reg's failure watch, the tests' faulty hives) derives from it
// and overrides only those, so that a call added to Hive reaches the real hive through every
// wrapper without touching each of them. The wrapped hive must outlive the wrapper.
#pragma once

#include "Hive.h"

namespace lreset {

class HiveWrapper : public Hive {
  public:
    explicit HiveWrapper(Hive& real) : real_(real) {}

    RegStatus openKey(HiveKey parent, std::string_view subKey, RegAccess access,
                      HiveKey* result) override {
        return real_.openKey(parent, subKey, access, result);
    }
    RegStatus createKey(HiveKey parent, std::string_view subKey, RegAccess access, HiveKey* result,
                        bool* created) override {
        return real_.createKey(parent, subKey, access, result, created);
    }
    RegStatus closeKey(HiveKey key) override { return real_.closeKey(key); }
    RegStatus queryInfoKey(HiveKey key, HiveKeyInfo* info) override {
        return real_.queryInfoKey(key, info);
    }
    RegStatus enumKey(HiveKey key, std::uint32_t index, std::size_t capacity,
                      std::string* name) override {
        return real_.enumKey(key, index, capacity, name);
    }
    RegStatus deleteKey(HiveKey parent, std::string_view subKey) override {
        return real_.deleteKey(parent, subKey);
    }
    RegStatus setValue(HiveKey key, std::string_view name, std::uint32_t type,
                       std::span<const std::uint8_t> data) override {
        return real_.setValue(key, name, type, data);
    }
    RegStatus queryValue(HiveKey key, std::string_view name, HiveValue* value) override {
        return real_.queryValue(key, name, value);
    }
    RegStatus enumValue(HiveKey key, std::uint32_t index, HiveValue* value) override {
        return real_.enumValue(key, index, value);
    }
    RegStatus listSubkeys(HiveKey key, std::vector<std::string>* names) override {
        return real_.listSubkeys(key, names);
    }
    RegStatus listValues(HiveKey key, std::vector<HiveValue>* values) override {
        return real_.listValues(key, values);
    }
    RegStatus deleteValue(HiveKey key, std::string_view name) override {
        return real_.deleteValue(key, name);
    }
    RegStatus setKeyRights(HiveKey key, RegAccess granted) override {
        return real_.setKeyRights(key, granted);
    }
    RegStatus beginBatch() override { return real_.beginBatch(); }
    RegStatus beginReadBatch() override { return real_.beginReadBatch(); }
    void beginOperation() override { real_.beginOperation(); }
    void endOperation() override { real_.endOperation(); }
    RegStatus endBatch(bool commit) override { return real_.endBatch(commit); }
    RegStatus storedKeyName(HiveKey parent, std::string_view name, std::string* stored) override {
        return real_.storedKeyName(parent, name, stored);
    }
    bool readOnly() const override { return real_.readOnly(); }
    std::string unusableReason() const override { return real_.unusableReason(); }
    RegStatus verify() override { return real_.verify(); }

  private:
    Hive& real_;
};

}  // namespace lreset
