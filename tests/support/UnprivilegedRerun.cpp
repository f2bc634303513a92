// SPDX-License-Identifier: MIT
#include "UnprivilegedRerun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "ChildProcess.h"

namespace lreset::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The unprivileged user and group on Debian and most systems ("nobody", "nogroup").
constexpr const char* kNobody = "65534";

// Tries each folder in turn and returns the first setpriv this process may execute, or an empty
// string when none is found.
std::string findSetpriv() {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
        const fs::path candidate = fs::path(dir) / "setpriv";
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

}  // namespace

// /proc/self/exe names the running test program; group and others get read and search on the
// folder so that nobody can reach the copy in it.
UnprivilegedRerun::UnprivilegedRerun() {
    const fs::path program = fs::read_symlink("/proc/self/exe");
    self_ = folder_ / program.filename().string();
    fs::permissions(folder_.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    fs::copy_file(program, self_);
}

// The copy goes into the same folder, and its `variable=path` entry joins TMPDIR=/tmp in the
// environment that run() passes to the child.
void UnprivilegedRerun::carry(const fs::path& program, const std::string& variable) {
    const fs::path copy = folder_ / program.filename().string();
    fs::copy_file(program, copy);
    environment_.push_back(variable + "=" + copy.string());
}

void UnprivilegedRerun::run() {
    const std::string setpriv = findSetpriv();
    // GTEST_SKIP returns from run(), so no child is started.
    if (setpriv.empty()) {
        GTEST_SKIP() << "running as root without setpriv: this case cannot be tried as another "
                        "user (install util-linux, or run the tests as another user)";
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // setpriv sets user and group to 65534, clears supplementary groups, then runs the copy
    // filtered to this test's "Suite.Name".
    ChildProcess child(
        setpriv,
        {std::string("--reuid=") + kNobody, std::string("--regid=") + kNobody, "--clear-groups",
         self_.string(),
         std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()},
        environment_, ChildProcess::Errors::kCaptured);
    // The child gets at most 120 seconds; its output is kept both for output() and for the failure
    // messages below.
    const auto status = child.wait(120s);
    output_ = child.output();
    EXPECT_EQ(status, 0) << output_;
    // A copy that ended well without running its test (a filter that matched nothing, a skip)
    // has not shown anything either.
    if (status == 0) {
        // This is the summary line GoogleTest prints when exactly one test passed.
        EXPECT_NE(output_.find("[  PASSED  ] 1 test"), std::string::npos) << output_;
    }
}

}  // namespace lreset::testing
