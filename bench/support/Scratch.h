// SPDX-License-Identifier: MIT
// Scratch: a folder of its own for one benchmark program, removed with all it holds at the end.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace lreset::bench {

class Scratch {
  public:
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lreset-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    // A path for a new hive; an earlier one of that name goes first, with its journal files.
    std::filesystem::path fresh(const std::string& name) const {
        const std::filesystem::path file = folder_ / name;
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(std::filesystem::path(file.string() + suffix), ec);
        }
        return file;
    }

  private:
    std::filesystem::path folder_;
};

}  // namespace lreset::bench
