// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>

#include "FileDescriptor.h"
#include "ShownText.h"
#include "SqliteHive.h"
#include "SqliteHiveFile.h"
#include "StopSignals.h"
#include "ToolPlatform.h"
#include "UserHive.h"

namespace lreset {

namespace {

std::string systemReason(int error) {
    return std::strerror(error);
}

// Past this many links in a row, a chain is taken for a loop, as the kernel does (ELOOP).
constexpr int kMaxLinkHops = 40;

// Random names that are all taken, this many times in a row, mean a folder where nothing can
// be created, rather than bad luck.
constexpr int kTemporaryAttempts = 100;

// Writes all of `bytes` to `fd`: 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

// Writes `bytes` over what `file` holds, keeping the file itself: for a device or a pipe.
FileError writeInPlace(const std::filesystem::path& file, std::string_view bytes) {
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_TRUNC));
    if (!fd.valid()) {
        return {"create", systemReason(errno)};
    }
    if (const int reason = writeAll(fd.get(), bytes); reason != 0) {
        return {"write", systemReason(reason)};
    }
    if (!fd.close()) {
        return {"write", systemReason(errno)};
    }
    return {};
}

// The file that `file` ends at after its symbolic links, as far as they lead: the backup a
// user's link points to is the one to replace, and the link is theirs to keep. Null, with
// *error set, when a link cannot be read or the chain does not end.
std::optional<std::filesystem::path> linkEnd(const std::filesystem::path& file, int* error) {
    std::filesystem::path at = file;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return at;  // a missing file is created there; any other failure is open()'s to tell
        }
        std::error_code ec;
        const std::filesystem::path text = std::filesystem::read_symlink(at, ec);
        if (ec) {
            *error = ec.value();
            return std::nullopt;
        }
        at = text.is_absolute() ? text : at.parent_path() / text;
    }
    *error = ELOOP;
    return std::nullopt;
}

// Creates a new, empty file beside `target`, in its folder so that a rename can put it in
// place, and returns its descriptor (or -1, errno saying why) with its name in *name. The
// name is short, so that it fits wherever the target's own name does, and random, since the
// number of this process is not unique among processes in other PID namespaces, and a file
// left by a killed export must not stop the next one.
int createTemporaryBeside(const std::filesystem::path& target, std::filesystem::path* name) {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        std::string leaf = ".lyrano-reg-";
        for (int i = 0; i < 10; ++i) {
            leaf += kLetters[pick(random)];
        }
        *name = target.parent_path() / leaf;
        const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;  // errno is still EEXIST
}

}  // namespace

bool standardOutputIsRegeditFile() {
    return false;
}

bool toolArguments(int argc, char** argv, std::vector<std::string>* args, std::string*) {
    args->assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    return true;
}

std::ostream& toolOutput() {
    return std::cout;
}

std::ostream& toolErrors() {
    return std::cerr;
}

void prepareStandardStreams() {
    std::signal(SIGPIPE, SIG_IGN);
}

bool standardInputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool standardOutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

std::string standardInputFailure() {
    if (std::ferror(stdin) == 0) {
        return {};
    }
    // The read that failed happened inside the C library, its errno long since overwritten.
    // Asking again for no bytes meets the same refusal when it lasts (a closed descriptor, a
    // folder, one opened for writing only), which is what the user has to mend.
    char none = 0;
    if (::read(STDIN_FILENO, &none, 0) < 0) {
        return systemReason(errno);
    }
    return systemReason(EIO);
}

bool outputWasClosedByReader() {
    return errno == EPIPE;
}

std::string absentHive(const std::optional<std::filesystem::path>& file) {
    const std::filesystem::path path = file ? *file : userHivePath();
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        return {};
    }
    return "no settings hive at " + shownText(path.string());
}

std::unique_ptr<Hive> openToolHive(const std::optional<std::filesystem::path>& file, bool mayCreate,
                                   std::string* error) {
    const std::filesystem::path path = file ? *file : userHivePath();
    std::string absent = absentHive(file);
    const bool exists = absent.empty();
    if (!exists && !mayCreate) {
        *error = std::move(absent);
        return nullptr;
    }
    std::error_code missing;
    if (file && !std::filesystem::exists(path, missing)) {
        // The hive library makes the folders of the user's own hive; a named file is taken
        // as a typo sooner than as a wish for new folders.
        // (Through a symlink, the folder is the one it leads into: a link that leads into a
        // missing folder is a typo too.)
        const std::filesystem::path real = hivefile::resolvedPath(path);
        const std::filesystem::path folder =
            real.has_parent_path() ? real.parent_path() : std::filesystem::path(".");
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            *error = "cannot create " + shownText(path.string()) + ": " +
                     (ec ? ec.message() : systemReason(ENOENT));
            return nullptr;
        }
    }
    auto hive = std::make_unique<SqliteHive>(
        path, mayCreate ? SqliteHive::IfMissing::kCreate : SqliteHive::IfMissing::kRefuse);
    // Ctrl+C in the middle of a long import undoes it and closes the hive, as a failure does.
    hive->stopWhen(stopSignal());
    return hive;
}

void discardNewHive(const std::optional<std::filesystem::path>& file) {
    SqliteHive hive(file ? *file : userHivePath(), SqliteHive::IfMissing::kRefuse);
    hive.removeIfEmpty();
}

FileError readWholeFile(const std::filesystem::path& file, std::size_t limit, std::string* bytes) {
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return {"open", systemReason(errno)};
    }
    bytes->clear();
    // A regular file is read at its size, in place: growing the string by doubling would
    // hold up to twice the text while it is copied.
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uintmax_t>(st.st_size) <= limit) {
        bytes->resize(static_cast<std::size_t>(st.st_size));
        std::size_t have = 0;
        while (have < bytes->size()) {
            const ssize_t got = ::read(fd.get(), bytes->data() + have, bytes->size() - have);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                return {"read", systemReason(errno)};
            }
            if (got == 0) {
                break;  // the file shrank meanwhile
            }
            have += static_cast<std::size_t>(got);
        }
        bytes->resize(have);
    }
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
    return writeFileFrom(file, [bytes](const FilePieceWriter& write) {
        write(bytes);
        return true;
    });
}

FileError writeFileFrom(const std::filesystem::path& file,
                        const std::function<bool(const FilePieceWriter&)>& fill) {
    // A regular file (or a new one) is replaced in one step by a finished copy, so that a
    // full disk never leaves half a backup where a whole one was. Anything else (a device,
    // a pipe, /dev/stdout) is written in place, once the bytes are all there: a fill that
    // gives up half-way must leave nothing behind there either.
    const auto inPlace = [&] {
        std::string bytes;
        if (!fill([&bytes](std::string_view piece) { bytes += piece; })) {
            return FileError{};
        }
        return writeInPlace(file, bytes);
    };
    struct stat existing {};
    const bool exists = ::stat(file.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        return inPlace();
    }
    int error = 0;
    const std::optional<std::filesystem::path> real = linkEnd(file, &error);
    if (!real) {
        return {"create", systemReason(error)};
    }
    struct stat reached {};
    if (exists && (::stat(real->c_str(), &reached) != 0 || reached.st_dev != existing.st_dev ||
                   reached.st_ino != existing.st_ino)) {
        // A link whose text does not lead back to the file it opens, as /proc's links to
        // files that were since deleted: what it opens is all there is to write.
        return inPlace();
    }
    std::filesystem::path temporary;
    FileDescriptor fd(createTemporaryBeside(*real, &temporary));
    if (!fd.valid()) {
        return {"create", systemReason(errno)};
    }
    const auto fail = [&](int reason) {
        ::unlink(temporary.c_str());
        return FileError{"write", systemReason(reason)};
    };
    // What the old file allowed, it allows again; what only its owner should give (running
    // as the owner, for anyone; setgid, for the group) is not handed to a file its writer made.
    if (exists && ::fchmod(fd.get(), existing.st_mode & 0777) != 0) {
        return fail(errno);
    }
    // The first write that fails is the one to tell; the pieces after it are let go.
    int writeFailure = 0;
    const bool filled = fill([&](std::string_view piece) {
        if (writeFailure == 0) {
            writeFailure = writeAll(fd.get(), piece);
        }
    });
    if (!filled) {
        ::unlink(temporary.c_str());
        return {};
    }
    if (writeFailure != 0) {
        return fail(writeFailure);
    }
    // The copy is on the disk before it takes the old one's name, and the name before the
    // command says it is done: a power cut then leaves the old backup or the new one, never an
    // empty file. close() reports a late write failure, which a writer must hear of.
    if (::fsync(fd.get()) != 0 || !fd.close()) {
        return fail(errno);
    }
    if (::rename(temporary.c_str(), real->c_str()) != 0) {
        return fail(errno);
    }
    const std::filesystem::path folder = real->has_parent_path() ? real->parent_path() : ".";
    const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid() || ::fsync(directory.get()) != 0) {
        // The new file is in place and whole; only its name may not survive a power cut.
        return {"sync the folder of", systemReason(errno)};
    }
    return {};
}

}  // namespace lreset
