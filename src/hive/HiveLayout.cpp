// SPDX-License-Identifier: MIT
#include "HiveLayout.h"

#include <array>

namespace lreset {
namespace {

// A new hive: its header marks, one table of keys (the root is id 1, with no parent) and one of
// values, each value keeping its creation order (seq) and its first spelling. It is one
// transaction, with a rollback journal synced at each step: the switch to a write-ahead log
// comes after it.
constexpr const char* kSchema = R"sql(
PRAGMA synchronous = FULL;
BEGIN;
PRAGMA application_id = %d;
PRAGMA user_version = %d;
CREATE TABLE keys (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES keys(id),
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  rights INTEGER NOT NULL DEFAULT %u,
  subkeys INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX keys_by_parent ON keys(parent, fold);
CREATE TABLE key_values (
  key INTEGER NOT NULL REFERENCES keys(id),
  fold TEXT NOT NULL,
  seq INTEGER NOT NULL,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY (key, fold)) WITHOUT ROWID;
INSERT INTO keys(id, parent, name, fold) VALUES (1, NULL, '', '');
COMMIT;
)sql";

// Version 1 is the first layout: no step yet.
constexpr std::array<LayoutStep, 0> kSteps{};
static_assert(stepsInOrder(kSteps), "each step takes the version before it one version up");

}  // namespace

const HiveLayout& HiveLayout::current() {
    static const HiveLayout layout{kSchema, kSteps};
    return layout;
}

}  // namespace lreset
