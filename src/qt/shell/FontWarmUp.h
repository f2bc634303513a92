// SPDX-License-Identifier: MIT
// FontWarmUp: loads the system's font configuration on a thread of its own while the program
// does the rest of its start-up. Reading that configuration is the largest single cost of
// showing a first line of text, and nothing else at start-up needs it; Qt finds it loaded when
// it first lays out text, instead of loading it then.
#pragma once

#include <thread>

namespace lreset {

class FontWarmUp {
  public:
    // Starts the loading.
    FontWarmUp();
    // Waits for the loading to end, as wait() does.
    ~FontWarmUp();

    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Waits until the configuration is loaded. Call it before the first text is laid out, so
    // that Qt does not load the configuration a second time beside this thread.
    void wait();

  private:
    std::thread loader_;
};

}  // namespace lreset
