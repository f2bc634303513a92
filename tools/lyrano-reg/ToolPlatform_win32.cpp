// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#include <shellapi.h>  // after windows.h, which it needs

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConsoleBuffer.h"
#include "TextCodec.h"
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

// Whether `which` (STD_INPUT_HANDLE, ...) is a console. _isatty says yes to any character
// device, NUL included, from which nobody answers and to which nothing is shown.
bool isConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != FALSE;
}

struct ArgvFree {
    void operator()(LPWSTR* argv) const { LocalFree(argv); }
};

// `wide` as UTF-8, or nothing when it holds a lone surrogate.
std::optional<std::string> utf8Of(const wchar_t* wide) {
    const std::string_view units(reinterpret_cast<const char*>(wide),
                                 std::char_traits<wchar_t>::length(wide) * sizeof(wchar_t));
    std::string text;
    for (std::size_t pos = 0; pos < units.size();) {
        const std::optional<char32_t> c = nextUtf16(units, false, &pos);
        if (!c) {
            return std::nullopt;
        }
        appendUtf8(*c, &text);
    }
    return text;
}

// A standard stream that writes to the console through a ConsoleBuffer when `which` is one.
std::ostream& consoleOr(std::ostream& plain, DWORD which) {
    if (!isConsole(which)) {
        return plain;
    }
    // Never destroyed: they may still be written to while the program ends.
    auto* buffer = new ConsoleBuffer(GetStdHandle(which));
    return *new std::ostream(buffer);
}

}  // namespace

bool standardOutputIsRegeditFile() {
    return GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_DISK;
}

bool toolArguments(int, char**, std::vector<std::string>* args, std::string* error) {
    // The C runtime's argv holds the arguments in the ANSI code page, each character it lacks
    // turned into "?": the command line itself is UTF-16.
    int count = 0;
    const std::unique_ptr<LPWSTR, ArgvFree> argv(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!argv) {
        *error = "cannot read the command line";
        return false;
    }
    args->clear();
    for (int i = 1; i < count; ++i) {
        std::optional<std::string> text = utf8Of(argv.get()[i]);
        if (!text) {
            args->clear();
            *error = "argument " + std::to_string(i) +
                     " is not text (it holds half of a UTF-16 surrogate pair); nothing was done";
            return false;
        }
        args->push_back(std::move(*text));
    }
    return true;
}

std::ostream& toolOutput() {
    static std::ostream& stream = consoleOr(std::cout, STD_OUTPUT_HANDLE);
    return stream;
}

std::ostream& toolErrors() {
    static std::ostream& stream = consoleOr(std::cerr, STD_ERROR_HANDLE);
    return stream;
}

void prepareStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool standardInputIsTerminal() {
    return isConsole(STD_INPUT_HANDLE);
}

bool standardOutputIsTerminal() {
    return isConsole(STD_OUTPUT_HANDLE);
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

void discardNewHive(const std::optional<std::filesystem::path>&) {}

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
