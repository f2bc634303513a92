// SPDX-License-Identifier: MIT
// The current user's hive off Windows: an SQLite file in the user's configuration folder.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "SqliteHive.h"
#include "UserHive.h"

namespace lreset {
namespace {

// $HOME, or the home folder the password database gives when HOME is unset: never a relative
// path, which would put the hive wherever the program happened to be started.
std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return "/";
}

}  // namespace

std::filesystem::path userHivePath() {
    std::filesystem::path base;
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME");
        xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        base = homeFolder() / ".config";
    }
    return base / "lyrano" / "hkcu.sqlite";
}

std::unique_ptr<Hive> openUserHive() {
    auto hive = std::make_unique<SqliteHive>(userHivePath());
    // lreset's window may wait for hours; meanwhile the user may restore a backup.
    hive->closeWhenIdle();
    return hive;
}

}  // namespace lreset
