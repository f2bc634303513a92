// SPDX-License-Identifier: MIT
// ReadOnlyMedium: a folder that a test fills and then freezes, as a read-only medium. Where the
// test may mount (as root), it is a tmpfs remounted read-only, which binds root too; elsewhere
// the folder and its files lose their write permission, which binds everyone else.
#pragma once

#include <filesystem>

#include "TempFolder.h"

namespace lreset::testing {

class ReadOnlyMedium {
  public:
    ReadOnlyMedium();
    ~ReadOnlyMedium();
    ReadOnlyMedium(const ReadOnlyMedium&) = delete;
    ReadOnlyMedium& operator=(const ReadOnlyMedium&) = delete;

    // Empty when the medium could be set up, else why not: root could not mount a tmpfs and
    // remount it read-only, and nothing else would bind it. The test then runs again as another
    // user (UnprivilegedRerun), whom the folder's permissions do bind.
    const std::string& unavailable() const { return unavailable_; }
    const std::filesystem::path& path() const { return path_; }

    // Makes everything in the folder read-only from now on; false, with unavailable() set,
    // when it could not.
    bool freeze();

  private:
    TempFolder folder_;
    std::filesystem::path path_;
    bool mounted_ = false;
    bool frozen_ = false;
    std::string unavailable_;
};

}  // namespace lreset::testing
