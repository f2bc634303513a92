// Where the current user's hive lives.
#include "UserHive.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace lreset {
namespace {

// Only an absolute XDG_CONFIG_HOME is followed; a relative, empty or unset one falls back to
// HOME/.config. HOME is pinned to /home/someone so the expected paths are fixed.
TEST(UserHivePathTest, FollowsXdgConfigHomeUnlessItIsRelative) {
    struct Case {
        const char* xdg;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/conf", "/tmp/conf/lyrano/hkcu.sqlite"},
        {"relative/conf", "/home/someone/.config/lyrano/hkcu.sqlite"},
        {"", "/home/someone/.config/lyrano/hkcu.sqlite"},
        {nullptr, "/home/someone/.config/lyrano/hkcu.sqlite"},
    };
    const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    // The text is copied into xdgBefore at once, since later setenv calls may overwrite what
    // getenv returned; the pointer itself is kept only to tell whether the variable was set.
    const char* savedXdg = getenv("XDG_CONFIG_HOME");
    const std::string xdgBefore = savedXdg ? savedXdg : "";
    setenv("HOME", "/home/someone", 1);
    for (const auto& c : cases) {
        if (c.xdg) {
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        EXPECT_EQ(userHivePath().string(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    setenv("HOME", savedHome.c_str(), 1);
    if (savedXdg) {
        setenv("XDG_CONFIG_HOME", xdgBefore.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
}  // namespace lreset
