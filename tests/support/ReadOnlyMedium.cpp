// SPDX-License-Identifier: MIT
#include "ReadOnlyMedium.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lreset::testing {

namespace fs = std::filesystem;

ReadOnlyMedium::ReadOnlyMedium() : path_(folder_ / "medium") {
    fs::create_directory(path_);
    if (::geteuid() == 0) {
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=8m") != 0) {
            unavailable_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
}

ReadOnlyMedium::~ReadOnlyMedium() {
    if (mounted_) {
        ::umount(path_.c_str());
    } else if (frozen_) {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, ec);
    }
}

bool ReadOnlyMedium::freeze() {
    if (mounted_) {
        if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            unavailable_ = std::string("cannot remount read-only: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    for (const auto& entry : fs::directory_iterator(path_)) {
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::remove);
    }
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec);
    frozen_ = true;
    return true;
}

}  // namespace lreset::testing
