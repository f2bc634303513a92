// SPDX-License-Identifier: MIT
// FileDescriptor: a POSIX file descriptor that is closed when it goes out of scope, or earlier by
// close() for a caller that wants to hear of a late write failure.
#pragma once

#include <unistd.h>

#include <utility>

namespace lreset {

class FileDescriptor {
  public:
    // Takes what open() returned, a descriptor or -1.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // False when open() failed; errno still says why.
    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }

    // Closes it now; false, with errno saying why, when close() reports a failure (such as a
    // write that did not reach the disk). It is not closed a second time either way.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

  private:
    int fd_;
};

}  // namespace lreset
