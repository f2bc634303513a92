// SPDX-License-Identifier: MIT
#include "FaultyHive.h"

#include "RegName.h"

namespace lreset::testing {

// Arming again replaces any earlier failure; the suffix is folded once here, so trips compares two
// folded strings.
void FaultyHive::failWhen(Call call, std::string nameSuffix, RegStatus status, int skip) {
    armed_ = true;
    call_ = call;
    suffix_ = foldCase(nameSuffix);
    status_ = status;
    skip_ = skip;
}

bool FaultyHive::trips(Call call, std::string_view name) {
    if (!armed_ || call != call_) {
        return false;
    }
    // The whole name, or the last names of a path.
    const std::string folded = foldCase(name);
    // With suffix Stuck, the name Software\Lyro\Stuck matches as a tail. Unstuck does not, since
    // the character before the tail is n rather than a backslash.
    const bool whole = folded == suffix_;
    const bool tail =
        folded.size() > suffix_.size() &&
        folded.compare(folded.size() - suffix_.size(), suffix_.size(), suffix_) == 0 &&
        folded[folded.size() - suffix_.size() - 1] == '\\';
    if (!whole && !tail) {
        return false;
    }
    // Matching calls use up skip first: with skip 2, the third match fails.
    if (skip_ > 0) {
        --skip_;
        return false;
    }
    // Disarming makes the failure happen once; later calls of that kind reach the real hive.
    armed_ = false;
    return true;
}

RegStatus FaultyHive::openKey(HiveKey parent, std::string_view subKey, RegAccess access,
                              HiveKey* result) {
    // A tripped call returns the chosen status without reaching the real hive, so nothing changes
    // and result is not written.
    return trips(Call::kOpen, subKey) ? status_
                                      : HiveWrapper::openKey(parent, subKey, access, result);
}

RegStatus FaultyHive::createKey(HiveKey parent, std::string_view subKey, RegAccess access,
                                HiveKey* result, bool* created) {
    return trips(Call::kCreate, subKey)
               ? status_
               : HiveWrapper::createKey(parent, subKey, access, result, created);
}

RegStatus FaultyHive::queryInfoKey(HiveKey key, HiveKeyInfo* info) {
    // Query-info and enum calls pass no name, so the key asked about plays no part in whether they
    // trip.
    return trips(Call::kQueryInfo, "") ? status_ : HiveWrapper::queryInfoKey(key, info);
}

RegStatus FaultyHive::enumKey(HiveKey key, std::uint32_t index, std::size_t capacity,
                              std::string* name) {
    return trips(Call::kEnum, "") ? status_ : HiveWrapper::enumKey(key, index, capacity, name);
}

RegStatus FaultyHive::deleteKey(HiveKey parent, std::string_view subKey) {
    return trips(Call::kDelete, subKey) ? status_ : HiveWrapper::deleteKey(parent, subKey);
}

RegStatus FaultyHive::setValue(HiveKey key, std::string_view name, std::uint32_t type,
                               std::span<const std::uint8_t> data) {
    return trips(Call::kSetValue, name) ? status_ : HiveWrapper::setValue(key, name, type, data);
}

}  // namespace lreset::testing
