// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "ToolPlatform.h"
#include "UserHive.h"

namespace lreset {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

std::string systemReason(int error) {
    return std::strerror(error);
}

}  // namespace

void prepareStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool standardInputIsTerminal() {
    return _isatty(_fileno(stdin)) != 0;
}

bool standardOutputIsTerminal() {
    return _isatty(_fileno(stdout)) != 0;
}

std::string standardInputFailure() {
    if (std::ferror(stdin) == 0) {
        return {};
    }
    // A process started without standard input has no descriptor behind stdin at all.
    return systemReason(_fileno(stdin) < 0 ? EBADF : EIO);
}

bool outputWasClosedByReader() {
    // The C runtime reports a pipe without reader as EPIPE, or as EINVAL on older runtimes.
    return errno == EPIPE || errno == EINVAL;
}

std::string absentHive(const std::optional<std::filesystem::path>&) {
    return {};
}

std::string wholeHiveFailure(Hive&) {
    return {};
}

std::unique_ptr<Hive> openToolHive(const std::optional<std::filesystem::path>& file, bool,
                                   std::string* error) {
    if (file) {
        *error = "--hive is not available on Windows, where the hive is the registry itself";
        return nullptr;
    }
    return openUserHive();
}

FileError readWholeFile(const std::filesystem::path& file, std::size_t limit, std::string* bytes) {
    FilePtr f(_wfopen(file.c_str(), L"rb"));
    if (!f) {
        return {"open", systemReason(errno)};
    }
    bytes->clear();
    char chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
        bytes->append(chunk, got);
        if (bytes->size() > limit) {
            return {"read", "larger than " + std::to_string(limit >> 20) + " MiB"};
        }
    }
    if (std::ferror(f.get())) {
        return {"read", systemReason(errno)};
    }
    return {};
}

FileError writeWholeFile(const std::filesystem::path& file, std::string_view bytes) {
    FILE* raw = _wfopen(file.c_str(), L"wb");
    if (!raw) {
        return {"create", systemReason(errno)};
    }
    FilePtr f(raw);
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
        return {"write", systemReason(errno)};
    }
    if (std::fclose(f.release()) != 0) {
        return {"write", systemReason(errno)};
    }
    return {};
}

FileError writeFileFrom(const std::filesystem::path& file,
                        const std::function<bool(const FilePieceWriter&)>& fill) {
    // Opening the file empties it: the bytes are gathered first, so that a fill that gives up
    // leaves the file as it was.
    std::string bytes;
    if (!fill([&bytes](std::string_view piece) { bytes += piece; })) {
        return {};
    }
    return writeWholeFile(file, bytes);
}

}  // namespace lreset
