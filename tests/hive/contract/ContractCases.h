// SPDX-License-Identifier: MIT
// The registry's observable rules, written once against the Hive interface and run on every
// backend: the SQLite hive natively, and the real registry through Win32Hive in a Windows build
// (run under Wine off Windows). Each backend's test program provides makeContractHive(); the
// cases work below a scratch key of their own, Software\LresetContract\<case>, and remove it
// when they end, so they never touch anything else in a real registry.
#pragma once

#include <memory>

#include "Hive.h"

namespace lreset::contract {

// Ways in which a backend is known to stand apart from the real registry on Windows. Only an
// emulation of the registry has any; a case that meets one says so and is skipped.
enum class Quirk {
    kNoDepthLimit,               // keys may nest beyond 512 levels
    kValuesSortedByName,         // values enumerate in name order, not in creation order
    kKeyNamesOneLonger,          // a key name of 256 characters is still taken
    kCreateIgnoresParentRights,  // a key is made below a parent that grants no kKeyCreateSubKey
};

class ContractHive {
  public:
    virtual ~ContractHive() = default;
    virtual Hive& hive() = 0;
    // Whether this backend is known to behave as `quirk` says; false for a faithful one.
    virtual bool has(Quirk quirk) const = 0;
};

// Made once per case, by the backend's own test program.
std::unique_ptr<ContractHive> makeContractHive();

}  // namespace lreset::contract
