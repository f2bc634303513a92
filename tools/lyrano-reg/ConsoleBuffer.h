// SPDX-License-Identifier: MIT
// ConsoleBuffer (Windows only): a stream buffer that takes UTF-8 text and writes it to a console
// as UTF-16 characters (WriteConsoleW), so that the console shows every character whatever its
// code page. A character split between two writes waits for its last bytes; a byte that can
// start no character is shown as U+FFFD. A write the console refuses fails the stream.
#pragma once

#include <streambuf>

namespace lreset {

class ConsoleBuffer final : public std::streambuf {
  public:
    // `console` is a console output handle (a HANDLE), which stays its owner's.
    explicit ConsoleBuffer(void* console);
    ~ConsoleBuffer() override;
    ConsoleBuffer(const ConsoleBuffer&) = delete;
    ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    // Writes every whole character buffered and keeps an unfinished one; false when the console
    // refused the write.
    bool writeBuffered();

    void* console_;
    char buffer_[4096];
};

}  // namespace lreset
