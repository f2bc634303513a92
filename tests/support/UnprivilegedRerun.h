// SPDX-License-Identifier: MIT
// UnprivilegedRerun: the current test run once more, in a copy of this test program, as the
// unprivileged user "nobody" (through setpriv). It is for the cases whose point is lost on root,
// whom file permissions do not bind: root runs them this way instead.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace lreset::testing {

class UnprivilegedRerun {
  public:
    // Copies this program into a folder of its own that "nobody" may read and run.
    UnprivilegedRerun();

    // Copies `program` beside it too, and names the copy in the rerun's environment `variable`.
    void carry(const std::filesystem::path& program, const std::string& variable);

    // Runs the current test in the copy as nobody, with TMPDIR=/tmp. The current test fails,
    // with the copy's output, unless the copy passed its one test; it is skipped when setpriv
    // cannot be found.
    void run();

    // What the copy wrote, standard error included.
    const std::string& output() const { return output_; }

  private:
    TempFolder folder_;
    std::filesystem::path self_;
    std::vector<std::string> environment_{"TMPDIR=/tmp"};
    std::string output_;
};

}  // namespace lreset::testing
