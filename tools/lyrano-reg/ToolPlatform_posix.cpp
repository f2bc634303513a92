#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "ShownText.h"
#include "SqliteHive.h"
#include "ToolPlatform.h"
#include "UserHive.h"

namespace lreset {

namespace {

// Closes a descriptor when it goes out of scope; close() reports a late write failure, which
// the writer asks for itself.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

std::string systemReason(int error) {
    return std::strerror(error);
}

}  // namespace

void prepareStandardStreams() {
    std::signal(SIGPIPE, SIG_IGN);
}

bool standardInputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool outputWasClosedByReader() {
    return errno == EPIPE;
}

std::unique_ptr<Hive> openToolHive(const std::optional<std::filesystem::path>& file, bool mayCreate,
                                   std::string* error) {
    const std::filesystem::path path = file ? *file : userHivePath();
    std::error_code ec;
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    if (!exists && !mayCreate) {
        *error = "no settings hive at " + shownText(path.string());
        return nullptr;
    }
    if (!exists && file) {
        // The hive library makes the folders of the user's own hive; a named file is taken
        // as a typo sooner than as a wish for new folders.
        const std::filesystem::path folder =
            path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
        if (!std::filesystem::is_directory(folder, ec)) {
            *error = "cannot create " + shownText(path.string()) + ": " +
                     (ec ? ec.message() : systemReason(ENOENT));
            return nullptr;
        }
    }
    return std::make_unique<SqliteHive>(path);
}

std::string readWholeFile(const std::filesystem::path& file, std::size_t limit,
                          std::string* bytes) {
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return systemReason(errno);
    }
    bytes->clear();
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return systemReason(errno);
        }
        if (got == 0) {
            return {};
        }
        bytes->append(chunk, static_cast<std::size_t>(got));
        if (bytes->size() > limit) {
            return "larger than " + std::to_string(limit >> 20) + " MiB";
        }
    }
}

std::string writeWholeFile(const std::filesystem::path& file, std::string_view bytes) {
    Descriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        return systemReason(errno);
    }
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd.get(), bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            return systemReason(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    if (::close(fd.release()) != 0) {
        return systemReason(errno);
    }
    return {};
}

}  // namespace lreset
