// SPDX-License-Identifier: MIT
// The layout of a hive file, in one place: the application id that marks our files, the layout
// version their header carries (user_version), the SQL that makes a new file of that version,
// and the steps that bring a file of every older version up to it. A hive opens a file of an
// older version by running the steps it lacks, all in one transaction, before anything else is
// written; a file of a newer version is refused untouched.
//
// To change the layout: append a step (from the version before) and change the schema to what
// a new file of the new version holds; the version follows from the steps. The statements of
// SqliteStatements.cpp are written against the newest layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lreset {

// Identifies our files among SQLite databases ("LyRg").
inline constexpr std::int32_t kHiveApplicationId = 0x4C795267;

// SQL that takes a file from layout version `from` to `from + 1`, the row data kept.
struct LayoutStep {
    std::int32_t from;
    const char* sql;
};

struct HiveLayout {
    // What makes a new hive, in the format of sqlite3_mprintf: it takes the application id,
    // the layout version and the rights a new key grants, in that order, and is one
    // transaction.
    const char* schema;
    // The steps from version 1, in order: step i takes version i + 1 to i + 2.
    std::span<const LayoutStep> steps;

    std::int32_t version() const { return static_cast<std::int32_t>(steps.size()) + 1; }

    // The layout this build writes and reads.
    static const HiveLayout& current();
};

// Whether `steps` take version 1 up one version at a time, with nothing missing or repeated.
constexpr bool stepsInOrder(std::span<const LayoutStep> steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].from != static_cast<std::int32_t>(i) + 1 || steps[i].sql == nullptr) {
            return false;
        }
    }
    return true;
}

}  // namespace lreset
