// SPDX-License-Identifier: MIT
// The settings hive's file apart from the hive's own connection: what is at its path, a new hive
// made whole where nothing is, and the refusal of a file that is not a hive of ours.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "Hive.h"

struct sqlite3;

namespace lreset::hivefile {

// Why a file is refused: the status every call then fails with, and the reason, for a person.
struct Refusal {
    RegStatus status;
    std::string reason;
};

// The file at a path: its device and inode, and its size and times, which change with what is
// written to it; or none.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool exists = false;
    bool operator==(const FileIdentity&) const = default;
    // Whether both name the same file, whatever was written to it meanwhile.
    bool sameFile(const FileIdentity& other) const {
        return exists == other.exists && device == other.device && inode == other.inode;
    }
};

// The identity of what is at `path` now, following a symlink.
FileIdentity identityAt(const std::filesystem::path& path);

// The file that `path` leads to through any symlinks, even one that leads nowhere yet: SQLite
// keeps a hive's journal files beside that file, so every look for them is made there.
std::filesystem::path resolvedPath(const std::filesystem::path& path);

// Who uses the write-ahead log and shared memory beside `file`, as far as other processes go (a
// process cannot see its own locks): nobody, or connections to the file at `file` now, or
// connections to another file that had its name before (deleted, moved or replaced while in
// use), whose log must never be applied to this one.
enum class CompanionUse { kNone, kUnused, kThisFile, kAnotherFile };
CompanionUse companionUse(const std::filesystem::path& file);

// What a write-ahead log that nobody uses, beside the existing hive `file`, holds for it: none
// (no log, or no change in it); the file's own last changes, which SQLite applies as after a
// crash; changes the file already holds (folded in before the log was left); or changes made
// before the file took its place (the file was moved, copied or linked there after the log's
// last write), which belong to another file and must never be applied to this one.
enum class LeftLog { kNone, kOwn, kSpent, kForeign };
LeftLog leftLogOf(const std::filesystem::path& file);

// Removes the journal files beside `file`. Only for files that nobody uses.
void removeCompanions(const std::filesystem::path& file);

// Makes sure there is something at `file` to open: creates a new hive where nothing is (or,
// without `mayCreate`, refuses it), and refuses a path that cannot be reached, a folder or a
// socket.
std::optional<Refusal> reach(const std::filesystem::path& file, bool mayCreate);

// Creates a new hive at `file`, with the folders it lacks, each private to the user (0700)
// whatever the umask, as the file is (0600). The hive is built whole under a temporary name
// beside it (NAME.new-RANDOM) and linked into place in one step, so that nobody ever sees a
// half-made file at `file`.
std::optional<Refusal> create(const std::filesystem::path& file);

// Reads the SQLite header of `file` before SQLite touches it, and refuses anything but an SQLite
// database of ours in our layout: a pipe or a device (without waiting on it), an empty file,
// random bytes, another program's database, a newer layout.
std::optional<Refusal> headerRefusal(const std::filesystem::path& file);

// How much of a file contentRefusal looks at: what costs the same at any size (its size, the
// edges of its trees, its root key), or every page.
enum class Check { kShape, kWhole };

// Within the read in progress on `db`, opened on `file`: refuses a layout other than ours that
// only the write-ahead log shows, then damage that `check` finds, before anything is written
// to the file.
std::optional<Refusal> contentRefusal(sqlite3* db, const std::filesystem::path& file, Check check);

}  // namespace lreset::hivefile
