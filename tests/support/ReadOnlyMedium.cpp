// SPDX-License-Identifier: MIT
#include "ReadOnlyMedium.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lreset::testing {

namespace fs = std::filesystem;

namespace {

// Remounts the tmpfs at `path` read-only, or back read-write; the reason when it could not.
std::string remount(const fs::path& path, bool readOnly) {
    // MS_REMOUNT changes the flags of the tmpfs already mounted at `path`; leaving out MS_RDONLY
    // makes the same call set it writable again.
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    if (::mount("tmpfs", path.c_str(), "tmpfs", flags, nullptr) != 0) {
        return std::string(readOnly ? "cannot remount read-only: " : "cannot remount writable: ") +
               std::strerror(errno);
    }
    return {};
}

}  // namespace

// folder_ is declared before path_, so the temporary folder already exists when path_ is built
// inside it.
ReadOnlyMedium::ReadOnlyMedium() : path_(folder_ / "medium") {
    fs::create_directory(path_);
    // Only root (effective user 0) mounts; any other user keeps the plain folder, which freeze()
    // makes read-only by taking write bits away.
    if (::geteuid() == 0) {
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=8m") != 0) {
            unavailable_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        // Whether freeze() can remount is known now, before the test has filled anything.
        unavailable_ = remount(path_, true);
        if (unavailable_.empty()) {
            unavailable_ = remount(path_, false);
        }
        // If either remount failed, the tmpfs is unmounted and unavailable_ keeps the reason.
        if (!unavailable_.empty()) {
            ::umount(path_.c_str());
            mounted_ = false;
        }
    }
}

ReadOnlyMedium::~ReadOnlyMedium() {
    // Unmounting drops the tmpfs with its contents; a frozen plain folder gets its owner bits
    // back.
    if (mounted_) {
        ::umount(path_.c_str());
    } else if (frozen_) {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, ec);
    }
}

bool ReadOnlyMedium::freeze() {
    if (mounted_) {
        unavailable_ = remount(path_, true);
        return unavailable_.empty();
    }
    // Only the folder's direct entries lose owner write; folders below them are not walked.
    for (const auto& entry : fs::directory_iterator(path_)) {
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::remove);
    }
    // The folder keeps only owner read and search, so no entry in it can be added, removed or
    // renamed.
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec);
    frozen_ = true;
    return true;
}

}  // namespace lreset::testing
