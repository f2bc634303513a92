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

// The file at a path: its device and inode, or none.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool exists = false;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of what is at `path` now, following a symlink.
FileIdentity identityAt(const std::filesystem::path& path);

// Makes sure there is something at `file` to open: creates a new hive where nothing is (or,
// without `mayCreate`, refuses it), and refuses a path that cannot be reached, a folder or a
// socket.
std::optional<Refusal> reach(const std::filesystem::path& file, bool mayCreate);

// Creates a new hive at `file`, with the folders it lacks, each private to the user (0700)
// whatever the umask, as the file is (0600). The hive is built whole under a temporary name
// beside it (NAME.new-PID) and linked into place in one step, so that nobody ever sees a
// half-made file at `file`.
std::optional<Refusal> create(const std::filesystem::path& file);

// Reads the SQLite header of `file` before SQLite touches it, and refuses anything but an SQLite
// database of ours in our layout: a pipe or a device (without waiting on it), an empty file,
// random bytes, another program's database, a newer layout.
std::optional<Refusal> headerRefusal(const std::filesystem::path& file);

// Within the read in progress on `db`: refuses a layout other than ours that only the
// write-ahead log shows, then damaged pages, before anything is written to the file.
std::optional<Refusal> contentRefusal(sqlite3* db);

}  // namespace lreset::hivefile
