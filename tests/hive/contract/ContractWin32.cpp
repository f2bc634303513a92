// SPDX-License-Identifier: MIT
// The registry contract on the real registry through Win32Hive. Off Windows this runs under
// Wine, whose registry is an emulation: where it is known to stand apart from Windows, the
// cases are told so instead of the rules being bent to it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <memory>

#include "ContractCases.h"
#include "Win32Hive.h"

namespace lreset::contract {
namespace {

bool runsUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class Win32ContractHive : public ContractHive {
  public:
    Hive& hive() override { return hive_; }
    bool has(Quirk quirk) const override {
        static const bool wine = runsUnderWine();
        switch (quirk) {
            // Wine 8 keeps values in a sorted array, limits key names to 256 characters and
            // neither counts levels nor checks the parent's rights when a path creates keys.
            case Quirk::kNoDepthLimit:
            case Quirk::kValuesSortedByName:
            case Quirk::kKeyNamesOneLonger:
            case Quirk::kCreateIgnoresParentRights:
                return wine;
        }
        return false;
    }

  private:
    Win32Hive hive_;
};

}  // namespace

std::unique_ptr<ContractHive> makeContractHive() {
    return std::make_unique<Win32ContractHive>();
}

}  // namespace lreset::contract
