// SPDX-License-Identifier: MIT
// The registry contract on the SQLite hive, in a file of its own in a temporary folder.
#include <memory>

#include "ContractCases.h"
#include "SqliteHive.h"
#include "TempFolder.h"

namespace lreset::contract {
namespace {

class SqliteContractHive : public ContractHive {
  public:
    Hive& hive() override { return hive_; }
    bool has(Quirk) const override { return false; }

  private:
    testing::TempFolder folder_;
    SqliteHive hive_{folder_ / "hkcu.sqlite"};
};

}  // namespace

std::unique_ptr<ContractHive> makeContractHive() {
    return std::make_unique<SqliteContractHive>();
}

}  // namespace lreset::contract
