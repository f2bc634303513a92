// SPDX-License-Identifier: MIT
// Where the current user's hive lives.
#include "UserHive.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace lreset {
namespace {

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
    // Both variables are copied into strings before any setenv, since a pointer getenv returned
    // may not outlive a later change to the environment. They are put back after the loop so later
    // tests see the process's own values.
    const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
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

// Without a usable HOME the hive goes to the home folder the system knows, never to a folder
// relative to wherever lreset was started.
TEST(UserHivePathTest, WithoutAUsableHomeItIsStillAnAbsolutePath) {
    const char* saved = getenv("HOME");
    const std::string homeBefore = saved ? saved : "";
    const char* savedXdg = getenv("XDG_CONFIG_HOME");
    const std::string xdgBefore = savedXdg ? savedXdg : "";
    unsetenv("XDG_CONFIG_HOME");
    // Unset, empty and relative HOME are each tried. Only absoluteness and the file name are
    // checked, not which folder is chosen.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        if (home) {
            setenv("HOME", home, 1);
        } else {
            unsetenv("HOME");
        }
        const auto path = userHivePath();
        EXPECT_TRUE(path.is_absolute()) << path;
        EXPECT_EQ(path.filename(), "hkcu.sqlite");
    }
    if (saved) {
        setenv("HOME", homeBefore.c_str(), 1);
    }
    if (savedXdg) {
        setenv("XDG_CONFIG_HOME", xdgBefore.c_str(), 1);
    }
}

}  // namespace
}  // namespace lreset
