// SPDX-License-Identifier: MIT
// A library for LD_PRELOAD that fails one of the calls through which a program changes files,
// so that a test can see what the program leaves when the disk says EIO or ENOSPC at any moment.
//
// It wraps the calls that change files: write, pwrite, pwrite64, writev, fsync, fdatasync,
// ftruncate, ftruncate64, rename, renameat, link, linkat, unlink, unlinkat, remove, and close
// of a file opened for writing (where NFS reports a write that did not reach the server).
// SQLite's unix VFS and libstdc++ reach them through the dynamic linker, so wrapping them here
// is enough (what glibc calls inside itself, as fwrite does, stays out of reach). Only calls
// on paths below FAULT_DIR count ("eligible" calls): standard output, standard error and the
// terminal are never failed.
//
// FAULT_DIR=folder    where the eligible calls are; without it, the library does nothing
// FAULT_LOG=file      appends "INDEX CALL PATH" for each eligible call, numbered from 1; the
//                     number of lines is the number of calls (kept even when the program ends
//                     by _exit or a signal, which a count written at exit would lose)
// FAULT_AT=N          the Nth eligible call fails: it is not made, and returns -1...
// FAULT_ERRNO=name    ...with this errno: EIO (the default) or ENOSPC; any other name stops the
//                     program at once, rather than test another failure than the one asked for
// A failed close still closes the descriptor, as Linux does.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

static char g_dir[PATH_MAX];
static size_t g_dir_len;
static long g_fail_at;
static int g_errno = EIO;
static int g_log = -1;
static long g_calls;

// The real function `name`, found once: the next definition after this library.
static void* real(const char* name) {
    void* found = dlsym(RTLD_NEXT, name);
    if (!found) {
        static const char text[] = "fault_shim: a wrapped call is missing from libc\n";
        (void)!write(STDERR_FILENO, text, sizeof text - 1);
        abort();
    }
    return found;
}

#define REAL(type, name, params) \
    static type (*real_##name) params; \
    if (!real_##name) { \
        void* found = real(#name); \
        memcpy(&real_##name, &found, sizeof found); \
    }

__attribute__((constructor)) static void start(void) {
    const char* dir = getenv("FAULT_DIR");
    // Compared with what /proc/self/fd and absolute paths show: no link, no trailing slash.
    if (!dir || !realpath(dir, g_dir)) {
        g_dir[0] = '\0';
        return;
    }
    g_dir_len = strlen(g_dir);
    const char* at = getenv("FAULT_AT");
    g_fail_at = at ? strtol(at, NULL, 10) : 0;
    const char* name = getenv("FAULT_ERRNO");
    if (name && strcmp(name, "ENOSPC") == 0) {
        g_errno = ENOSPC;
    } else if (name && strcmp(name, "EIO") != 0) {
        static const char text[] = "fault_shim: FAULT_ERRNO is neither EIO nor ENOSPC\n";
        (void)!write(STDERR_FILENO, text, sizeof text - 1);
        abort();
    }
    const char* log = getenv("FAULT_LOG");
    if (log) {
        g_log = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
}

static int below_dir(const char* path) {
    return g_dir_len > 0 && strncmp(path, g_dir, g_dir_len) == 0 &&
           (path[g_dir_len] == '/' || path[g_dir_len] == '\0');
}

// The absolute form of `path`, without resolving links: enough for the paths a test passes.
// 0 when it does not fit.
static int absolute(const char* path, char out[PATH_MAX]) {
    char cwd[PATH_MAX];
    const int n = path[0] == '/' ? snprintf(out, PATH_MAX, "%s", path)
                  : getcwd(cwd, sizeof cwd) ? snprintf(out, PATH_MAX, "%s/%s", cwd, path)
                                            : -1;
    return n > 0 && n < PATH_MAX;
}

// Counts the call when `path` is below FAULT_DIR; 1 when it is the one to fail.
static int eligible(const char* call, const char* path) {
    char full[PATH_MAX];
    if (g_dir_len == 0 || !absolute(path, full) || !below_dir(full)) {
        return 0;
    }
    const long index = __atomic_add_fetch(&g_calls, 1, __ATOMIC_SEQ_CST);
    if (g_log >= 0) {
        char line[PATH_MAX + 64];
        const int n = snprintf(line, sizeof line, "%ld %s %s\n", index, call, full);
        REAL(ssize_t, write, (int, const void*, size_t))
        (void)!real_write(g_log, line, n > 0 && (size_t)n < sizeof line ? (size_t)n : 0);
    }
    return index == g_fail_at;
}

/* The path that descriptor `fd` is open on, in `path` (PATH_MAX bytes); 0 when unknown. */
static int fd_path(int fd, char* path) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, PATH_MAX - 1);
    if (n <= 0) {
        return 0;
    }
    path[n] = '\0';
    return 1;
}

static int eligible_fd(const char* call, int fd) {
    char path[PATH_MAX];
    return g_dir_len != 0 && fd != g_log && fd_path(fd, path) && eligible(call, path);
}

static int eligible_at(const char* call, int dirfd, const char* path) {
    if (g_dir_len == 0) {
        return 0;
    }
    if (path[0] == '/' || dirfd == AT_FDCWD) {
        return eligible(call, path);
    }
    char dir[PATH_MAX];
    char full[PATH_MAX];
    if (!fd_path(dirfd, dir)) {
        return 0;
    }
    const int length = snprintf(full, sizeof full, "%s/%s", dir, path);
    return length > 0 && length < (int)sizeof full && eligible(call, full);
}

static int fail(void) {
    errno = g_errno;
    return -1;
}

ssize_t write(int fd, const void* buf, size_t count) {
    REAL(ssize_t, write, (int, const void*, size_t))
    return eligible_fd("write", fd) ? fail() : real_write(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    REAL(ssize_t, pwrite, (int, const void*, size_t, off_t))
    return eligible_fd("pwrite", fd) ? fail() : real_pwrite(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset) {
    REAL(ssize_t, pwrite64, (int, const void*, size_t, off64_t))
    return eligible_fd("pwrite64", fd) ? fail() : real_pwrite64(fd, buf, count, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int iovcnt) {
    REAL(ssize_t, writev, (int, const struct iovec*, int))
    return eligible_fd("writev", fd) ? fail() : real_writev(fd, iov, iovcnt);
}

int fsync(int fd) {
    REAL(int, fsync, (int))
    return eligible_fd("fsync", fd) ? fail() : real_fsync(fd);
}

int fdatasync(int fd) {
    REAL(int, fdatasync, (int))
    return eligible_fd("fdatasync", fd) ? fail() : real_fdatasync(fd);
}

int ftruncate(int fd, off_t length) {
    REAL(int, ftruncate, (int, off_t))
    return eligible_fd("ftruncate", fd) ? fail() : real_ftruncate(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    REAL(int, ftruncate64, (int, off64_t))
    return eligible_fd("ftruncate64", fd) ? fail() : real_ftruncate64(fd, length);
}

int rename(const char* from, const char* to) {
    REAL(int, rename, (const char*, const char*))
    return eligible("rename", to) ? fail() : real_rename(from, to);
}

int renameat(int fromdir, const char* from, int todir, const char* to) {
    REAL(int, renameat, (int, const char*, int, const char*))
    return eligible_at("renameat", todir, to) ? fail() : real_renameat(fromdir, from, todir, to);
}

int link(const char* from, const char* to) {
    REAL(int, link, (const char*, const char*))
    return eligible("link", to) ? fail() : real_link(from, to);
}

int linkat(int fromdir, const char* from, int todir, const char* to, int flags) {
    REAL(int, linkat, (int, const char*, int, const char*, int))
    return eligible_at("linkat", todir, to) ? fail()
                                            : real_linkat(fromdir, from, todir, to, flags);
}

int unlink(const char* path) {
    REAL(int, unlink, (const char*))
    return eligible("unlink", path) ? fail() : real_unlink(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
    REAL(int, unlinkat, (int, const char*, int))
    return eligible_at("unlinkat", dirfd, path) ? fail() : real_unlinkat(dirfd, path, flags);
}

// std::filesystem::remove calls remove(), and glibc's remove() reaches unlink inside libc,
// where this library cannot see it.
int remove(const char* path) {
    REAL(int, remove, (const char*))
    return eligible("remove", path) ? fail() : real_remove(path);
}

int close(int fd) {
    REAL(int, close, (int))
    // A descriptor only read from has nothing left to write back; its close does not fail.
    const int flags = g_dir_len > 0 ? fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || !eligible_fd("close", fd)) {
        return real_close(fd);
    }
    real_close(fd);
    return fail();
}
