// SPDX-License-Identifier: MIT
// The settings hive's file apart from the hive's own connection: what is at its path, a new hive
// made whole where nothing is, and the refusal of a file that is not a hive of ours.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "Hive.h"
#include "HiveLayout.h"

struct sqlite3;

namespace lreset::hivefile {

// Why a file is refused: the status every call then fails with, and the reason, for a person.
struct Refusal {
    RegStatus status;
    std::string reason;
};

// The file at a path, by its device and inode; or none. What was written to it does not change
// it: only a file deleted, moved away or renamed over makes another one.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool exists = false;
    bool operator==(const FileIdentity&) const = default;
    bool sameFile(const FileIdentity& other) const { return *this == other; }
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

// Whether a process other than this one has the hive `file` open, asked by a process that holds
// it open through SQLite too. It asks through the descriptor SQLite already holds: opening and
// closing another descriptor of the file would drop this process's locks on it. True when it
// cannot tell.
bool openInOtherProcesses(const std::filesystem::path& file);

// Whether a write-ahead log with changes in it lies beside `file`: one that a program stopped
// before it could fold it in (a crash, a kill, a failed write at its close) left there. SQLite
// applies it when the file is next opened, as it must: its commits were reported done.
bool changesLeftInLog(const std::filesystem::path& file);

// Removes the journal files beside `file`. Only for files that nobody uses and that hold
// nothing that is not in the file.
void removeCompanions(const std::filesystem::path& file);

// Puts a write-ahead log that nobody uses, beside a `file` that is gone, aside under a new name
// beside it (NAME-wal.left-RANDOM), and removes the shared memory: that log must not be applied
// to a new hive made at the name, but it may hold the last changes of the file that was there
// (moved away, say), so it is kept. Returns the new name, or empty when there was no log.
std::filesystem::path setLeftLogAside(const std::filesystem::path& file);

// Makes sure there is something at `file` to open: creates a new hive of `layout` where nothing
// is (or, without `mayCreate`, refuses it), and refuses a path that cannot be reached, a folder
// or a socket.
std::optional<Refusal> reachOrCreate(const std::filesystem::path& file, bool mayCreate,
                                     const HiveLayout& layout);

// Creates a new hive at `file`, with the folders it lacks, each private to the user (0700)
// whatever the umask, as the file is (0600). The hive is built whole under a temporary name
// beside it (NAME.new-RANDOM) and linked into place in one step, so that nobody ever sees a
// half-made file at `file`.
std::optional<Refusal> create(const std::filesystem::path& file, const HiveLayout& layout);

// Reads the SQLite header of `file` before SQLite touches it, and refuses anything but an SQLite
// database of ours in our layout: a pipe or a device (without waiting on it), an empty file,
// random bytes, another program's database, a layout newer than `layout` (an older one is
// accepted: the connection upgrades it).
std::optional<Refusal> headerRefusal(const std::filesystem::path& file, const HiveLayout& layout);

// How much of a file contentRefusal looks at: what costs the same at any size (its size, the
// edges of its trees, its root key), or everything: every page and index, as SQLite's
// integrity_check reads them, and every row against what the layout promises of it.
enum class Check { kShape, kWhole };

// Within the read in progress on `db`, opened on `file`: refuses a layout unknown to `layout`
// that only the write-ahead log shows, then damage that `check` finds, before anything is written
// to the file.
std::optional<Refusal> contentRefusal(sqlite3* db, const std::filesystem::path& file, Check check,
                                      const HiveLayout& layout);

}  // namespace lreset::hivefile
