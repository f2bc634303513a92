// The current user's hive off Windows: an SQLite file in the user's configuration folder.
#include <cstdlib>

#include "SqliteHive.h"
#include "UserHive.h"

namespace lreset {

std::filesystem::path userHivePath() {
    std::filesystem::path base;
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME");
        xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".config";
    } else {
        base = std::filesystem::path(".config");
    }
    return base / "lyrano" / "hkcu.sqlite";
}

std::unique_ptr<Hive> openUserHive() {
    return std::make_unique<SqliteHive>(userHivePath());
}

}  // namespace lreset
