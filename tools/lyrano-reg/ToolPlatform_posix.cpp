// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "FileDescriptor.h"
#include "ShownText.h"
#include "SqliteHive.h"
#include "ToolPlatform.h"
#include "UserHive.h"

namespace lreset {

namespace {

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

FileError readWholeFile(const std::filesystem::path& file, std::size_t limit, std::string* bytes) {
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return {"open", systemReason(errno)};
    }
    bytes->clear();
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return {"read", systemReason(errno)};
        }
        if (got == 0) {
            return {};
        }
        bytes->append(chunk, static_cast<std::size_t>(got));
        if (bytes->size() > limit) {
            return {"read", "larger than " + std::to_string(limit >> 20) + " MiB"};
        }
    }
}

FileError writeWholeFile(const std::filesystem::path& file, std::string_view bytes) {
    // A regular file (or a new one) is replaced in one step by a finished copy, so that a
    // full disk never leaves half a backup where a whole one was. Anything else (a device,
    // a pipe, /dev/stdout) is written in place.
    struct stat existing {};
    const bool exists = ::stat(file.c_str(), &existing) == 0;
    const bool replace = !exists || S_ISREG(existing.st_mode);
    std::filesystem::path target = file;
    if (replace) {
        target += ".lyrano-reg-" + std::to_string(::getpid());
    }
    const int flags = O_WRONLY | O_CLOEXEC | (replace ? O_CREAT | O_EXCL : O_TRUNC);
    FileDescriptor fd(::open(target.c_str(), flags, 0666));
    if (!fd.valid()) {
        return {"create", systemReason(errno)};
    }
    const auto fail = [&](int error) {
        if (replace) {
            ::unlink(target.c_str());
        }
        return FileError{"write", systemReason(error)};
    };
    if (replace && exists && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) {
        return fail(errno);
    }
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd.get(), bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            return fail(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    // close() reports a late write failure, which a writer must hear of.
    if (!fd.close()) {
        return fail(errno);
    }
    if (replace && ::rename(target.c_str(), file.c_str()) != 0) {
        return fail(errno);
    }
    return {};
}

}  // namespace lreset
