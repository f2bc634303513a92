// SPDX-License-Identifier: MIT
// The hive file under an unlucky or hostile system: a disk that fills up while the hive is first
// made, something other than a file at its path, a umask that shares too much, a file replaced
// or deleted under a running program, a medium that may only be read.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "HiveProbe.h"
#include "ReadOnlyMedium.h"
#include "RegStatusPrinter.h"
#include "SqliteHive.h"
#include "SqliteHiveFile.h"
#include "TempFolder.h"
#include "UnprivilegedRerun.h"

namespace lreset {
namespace {

namespace fs = std::filesystem;
using testing::HiveProbe;

// Sorted names of the folder's direct entries, so checks can compare whole listings whatever order
// the directory yields; an empty vector means nothing was left behind.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Permission bits with setuid, setgid and sticky; if stat fails the test is marked failed and 0
// comes back.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A disk that runs out: an SQLite file system that gives the hive `space` bytes to grow its
// files by, and fails the `failAt`-th write or sync outright, as a full disk or a dying one
// does. It wraps the system's own, and is the default only while a test holds it.
class FailingDisk {
  public:
    // Copies the default VFS and registers the copy as the new default, so every hive opened while
    // this object lives goes through it. szOsFile grows so each file object holds a File header
    // followed by the real VFS's own file object.
    FailingDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "failing-disk";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FailingDisk::open;
        vfs_.xDelete = &FailingDisk::remove;
        sqlite3_vfs_register(&vfs_, 1);
        // The I/O callbacks receive only the sqlite3_file, not the VFS, so they reach the budget
        // through this static pointer; only one FailingDisk can be in use at a time.
        current_ = this;
    }
    // Once this is unregistered, the previous default is used again, so a hive opened afterwards
    // writes to the real disk without limits. Hives opened through it must be closed first, which
    // the tests ensure by declaring the disk before the hive.
    ~FailingDisk() {
        sqlite3_vfs_unregister(&vfs_);
        current_ = nullptr;
    }
    // Copying is refused because vfs_.pAppData and current_ point at this object.
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    // Bytes the files may still grow by, in total across every file opened through this VFS;
    // INT64_MAX means no limit.
    std::int64_t space = INT64_MAX;
    int failAt = 0;  // 0: no step fails
    int steps = 0;   // writes and syncs so far

  private:
    // base must be first: SQLite hands back the pointer it was given as an sqlite3_file*, and the
    // callbacks cast it to File*.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    // Whether this write or sync is the one that fails.
    bool stepFails() { return ++steps == failAt; }

    // The real file object lives in the bytes right after the wrapper, which the larger szOsFile
    // reserves. The wrapper takes the forwarding methods only when the real open set its own, so
    // SQLite closes the wrapper exactly when it would close the real file.
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out) {
        auto* self = static_cast<FailingDisk*>(vfs->pAppData);
        auto* wrapped = reinterpret_cast<File*>(file);
        wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
        const int rc = self->real_->xOpen(self->real_, name, wrapped->real, flags, out);
        wrapped->base.pMethods = wrapped->real->pMethods ? &methods() : nullptr;
        return rc;
    }

    // A deleted file gives its size back to the budget, as a freed journal would on a real disk; a
    // file that stat cannot find gives nothing back.
    static int remove(sqlite3_vfs* vfs, const char* name, int syncDir) {
        auto* self = static_cast<FailingDisk*>(vfs->pAppData);
        struct stat st {};
        if (::stat(name, &st) == 0) {
            self->space += st.st_size;
        }
        return self->real_->xDelete(self->real_, name, syncDir);
    }

    // Built once. Version 3 covers the shared-memory and memory-map entries; all of them are
    // forwarded unchanged except writes, truncations and syncs.
    static const sqlite3_io_methods& methods() {
        static const sqlite3_io_methods m = [] {
            sqlite3_io_methods io{};
            io.iVersion = 3;
            io.xClose = [](sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); };
            io.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
                return realOf(f)->pMethods->xRead(realOf(f), p, n, off);
            };
            io.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
                sqlite3_int64 size = 0;
                realOf(f)->pMethods->xFileSize(realOf(f), &size);
                // Only bytes past the current end cost space: in a 4096-byte file, a 1024-byte
                // write at offset 4096 costs 1024, while one at offset 0 costs nothing.
                const sqlite3_int64 growth = std::max<sqlite3_int64>(0, off + n - size);
                // stepFails is called first, so every write is counted even when it then fails for
                // lack of space; a refused write changes nothing on disk.
                if (current_->stepFails() || growth > current_->space) {
                    return SQLITE_FULL;
                }
                current_->space -= growth;
                return realOf(f)->pMethods->xWrite(realOf(f), p, n, off);
            };
            io.xTruncate = [](sqlite3_file* f, sqlite3_int64 to) {
                sqlite3_int64 size = 0;
                realOf(f)->pMethods->xFileSize(realOf(f), &size);
                // Shrinking returns space, so truncating 8192 bytes to 4096 gives 4096 back;
                // growing by truncation neither costs nor returns anything.
                current_->space += std::max<sqlite3_int64>(0, size - to);
                return realOf(f)->pMethods->xTruncate(realOf(f), to);
            };
            io.xSync = [](sqlite3_file* f, int flags) {
                // Syncs share the counter with writes: with failAt 3, after two writes a sync that
                // comes third fails.
                if (current_->stepFails()) {
                    return SQLITE_IOERR_FSYNC;
                }
                return realOf(f)->pMethods->xSync(realOf(f), flags);
            };
            io.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return realOf(f)->pMethods->xFileSize(realOf(f), size);
            };
            io.xLock = [](sqlite3_file* f, int l) {
                return realOf(f)->pMethods->xLock(realOf(f), l);
            };
            io.xUnlock = [](sqlite3_file* f, int l) {
                return realOf(f)->pMethods->xUnlock(realOf(f), l);
            };
            io.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
            };
            io.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
            };
            io.xSectorSize = [](sqlite3_file* f) {
                return realOf(f)->pMethods->xSectorSize(realOf(f));
            };
            io.xDeviceCharacteristics = [](sqlite3_file* f) {
                return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
            };
            io.xShmMap = [](sqlite3_file* f, int pg, int pgsz, int extend, void volatile** p) {
                return realOf(f)->pMethods->xShmMap(realOf(f), pg, pgsz, extend, p);
            };
            io.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
            };
            io.xShmBarrier = [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); };
            io.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
                return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
            };
            io.xFetch = [](sqlite3_file* f, sqlite3_int64 off, int n, void** p) {
                return realOf(f)->pMethods->xFetch(realOf(f), off, n, p);
            };
            io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 off, void* p) {
                return realOf(f)->pMethods->xUnfetch(realOf(f), off, p);
            };
            return io;
        }();
        return m;
    }

    static inline FailingDisk* current_ = nullptr;
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};

// After the disk gave out while the hive was first made, the folder holds a whole hive or
// nothing at all, and once there is room again the hive works.
void expectWholeOrNothing(const fs::path& folder, const SqliteHive& first, const std::string& at) {
    // When the first attempt failed, only a disk-full reason and an empty folder are accepted;
    // when it succeeded, its hive must be whole.
    const fs::path file = folder / "hkcu.sqlite";
    if (!first.unusableReason().empty()) {
        EXPECT_NE(first.unusableReason().find("the disk is full"), std::string::npos)
            << at << first.unusableReason();
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{}) << at;
    }
    // Opened with no FailingDisk registered, so there is room again; this must make or open a hive
    // that takes a value and returns it.
    SqliteHive again(file);
    ASSERT_EQ(again.unusableReason(), "") << at;
    HiveProbe probe(again);
    probe.setDword("\\Software\\Lyrano\\Lyro", "Top", 1);
    EXPECT_EQ(probe.values("\\Software\\Lyrano\\Lyro"), std::vector<std::string>{"Top=dword:1"})
        << at;
}

TEST(FirstUseOnAFailingDiskTest, EveryAmountOfFreeSpaceGivesAWholeHiveOrNone) {
    // 26 budgets from 0 to 100 KiB in 4 KiB steps, each in a fresh folder.
    for (std::int64_t kib = 0; kib <= 100; kib += 4) {
        testing::TempFolder folder;
        {
            // Declared before the hive, so the hive is closed while the wrapping VFS is still
            // registered and current_ is still set.
            FailingDisk disk;
            disk.space = kib * 1024;
            SqliteHive first(folder / "hkcu.sqlite");
            // A failed first use must leave no file, not even a journal.
            if (!first.unusableReason().empty()) {
                EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{});
            }
        }
        // Opened after the disk is gone: if the earlier attempt made a hive, this opens it,
        // otherwise it makes one.
        SqliteHive first(folder / "hkcu.sqlite");
        expectWholeOrNothing(folder.path(), first, std::to_string(kib) + " KiB free: ");
    }
}

TEST(FirstUseOnAFailingDiskTest, AFailureAtEveryWriteOrSyncGivesAWholeHiveOrNone) {
    // A dry run with no limit counts the writes and syncs that a whole first use takes; the loop
    // then fails each of them in turn.
    int steps = 0;
    {
        testing::TempFolder folder;
        FailingDisk disk;
        SqliteHive whole(folder / "hkcu.sqlite");
        ASSERT_EQ(whole.unusableReason(), "");
        steps = disk.steps;
    }
    ASSERT_GT(steps, 3);
    // Every step from the first to the last must be noticed: the hive reports a reason and leaves
    // the folder empty, and a later open without the failing disk succeeds.
    for (int failAt = 1; failAt <= steps; ++failAt) {
        testing::TempFolder folder;
        std::string reason;
        {
            FailingDisk disk;
            disk.failAt = failAt;
            SqliteHive first(folder / "hkcu.sqlite");
            reason = first.unusableReason();
            EXPECT_FALSE(reason.empty()) << "step " << failAt << " failed unnoticed";
            if (!reason.empty()) {
                EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{})
                    << "step " << failAt << ": " << reason;
            }
        }
        SqliteHive again(folder / "hkcu.sqlite");
        EXPECT_EQ(again.unusableReason(), "") << "step " << failAt;
    }
}

// Something that is not a file at the hive's path, made in `folder` at `path`.
struct NotAFile {
    // The suffix gtest puts on the test name.
    const char* name;
    void (*make)(const fs::path& path);
    // A phrase the hive's reason must contain.
    const char* reason;
};

// ASSERT in a void helper only leaves the helper; the test goes on with whatever was made.
void makeFifo(const fs::path& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}
// The fifo sits beside the hive's path with a .fifo suffix, and the hive's path is a symlink to
// it, so the folder holds two entries.
void makeLinkToFifo(const fs::path& path) {
    makeFifo(path.string() + ".fifo");
    fs::create_symlink(path.string() + ".fifo", path);
}
void makeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strict less-than keeps room for the terminating NUL that strcpy writes.
    ASSERT_LT(path.string().size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, path.c_str());
    // bind creates the socket file at the path, and the file stays after the descriptor is closed.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}
void makeLinkToDevice(const fs::path& path) {
    // A symlink to a character device that reads endless zeros.
    fs::create_symlink("/dev/zero", path);
}

class NotAFileTest : public ::testing::TestWithParam<NotAFile> {};

// A pipe nobody writes to would block an open for reading forever.
TEST_P(NotAFileTest, IsRefusedAtOnceAndLeftAsItIs) {
    testing::TempFolder folder;
    const fs::path file = folder / "hkcu.sqlite";
    GetParam().make(file);
    // Taken after make, so the check is that opening the hive adds and removes nothing.
    const auto before = filesIn(folder.path());
    SqliteHive hive(file);
    EXPECT_NE(hive.unusableReason().find(GetParam().reason), std::string::npos)
        << hive.unusableReason();
    // Even a creating call is refused, and with kHiveCorrupt.
    HiveKey key = 0;
    EXPECT_EQ(hive.createKey(kHkeyCurrentUser, "Software", kKeyAllAccess, &key, nullptr),
              RegStatus::kHiveCorrupt);
    EXPECT_EQ(filesIn(folder.path()), before);
}

// The lambda names each instance after its NotAFile name, as in
// Kinds/NotAFileTest.IsRefusedAtOnceAndLeftAsItIs/Fifo.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NotAFileTest,
    ::testing::Values(NotAFile{"Fifo", &makeFifo, "is a named pipe, not a settings hive"},
                      NotAFile{"LinkToFifo", &makeLinkToFifo, "is a named pipe"},
                      NotAFile{"Socket", &makeSocket, "is a socket"},
                      NotAFile{"LinkToDevice", &makeLinkToDevice, "is a device"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(HiveModesTest, ANewHiveAndItsFoldersArePrivateWhateverTheUmask) {
    testing::TempFolder folder;
    const unsigned folderMode = modeOf(folder.path());
    // A umask of 022 would give new folders 0755 and new files 0644; the hive must narrow both.
    const mode_t saved = ::umask(022);
    {
        SqliteHive hive(folder / "config" / "lreset" / "hkcu.sqlite");
        HiveProbe(hive).setDword("\\Software\\Lyrano", "a", 1);
        EXPECT_EQ(modeOf(folder / "config"), 0700u);
        EXPECT_EQ(modeOf(folder / "config" / "lreset"), 0700u);
        // The write-ahead log and shared-memory files are checked while the hive is still open.
        for (const char* name : {"hkcu.sqlite", "hkcu.sqlite-wal", "hkcu.sqlite-shm"}) {
            EXPECT_EQ(modeOf(folder / "config" / "lreset" / name), 0600u) << name;
        }
    }
    ::umask(saved);
    EXPECT_EQ(modeOf(folder.path()), folderMode) << "a folder already there keeps its mode";
}

// Two programs may make the user's first hive at the same moment. Each builds its own whole
// under a temporary name; the first to link it into place wins, and the other's goes, with every
// temporary file.
TEST(FirstUseTest, ANewHiveIsLinkedIntoPlaceAndNeverOverAFileAlreadyThere) {
    testing::TempFolder folder;
    const fs::path file = folder / "hkcu.sqlite";
    // create returns a falsy value on success; made->reason is read only when the assertion fails.
    const auto made = hivefile::create(file, HiveLayout::current());
    ASSERT_FALSE(made) << made->reason;
    // Only the hive remains, so the temporary it was built under is gone.
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"hkcu.sqlite"});
    const hivefile::FileIdentity first = hivefile::identityAt(file);

    // A second create over an existing hive also reports success, but must keep the first file, as
    // its identity shows, and remove its own temporary.
    const auto late = hivefile::create(file, HiveLayout::current());
    EXPECT_FALSE(late) << late->reason;
    EXPECT_EQ(hivefile::identityAt(file), first) << "the hive already there was replaced";
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"hkcu.sqlite"});
    EXPECT_EQ(SqliteHive(file).unusableReason(), "");
}

TEST(CurrentFileTest, AHiveReplacedOrDeletedMeanwhileIsOpenedAfresh) {
    testing::TempFolder folder;
    const fs::path file = folder / "hkcu.sqlite";
    SqliteHive running(file);
    HiveProbe probe(running);
    probe.setDword("\\Software\\Lyrano", "old", 1);
    // A handle opened on the first file, used again once the file under it has been replaced.
    HiveKey lyrano = 0;
    ASSERT_EQ(running.openKey(kHkeyCurrentUser, "Software\\Lyrano", kKeyAllAccess, &lyrano),
              RegStatus::kSuccess);
    {
        SqliteHive replacement(folder / "restored.sqlite");
        HiveProbe(replacement).setDword("\\Software\\Lyrano", "restored", 2);
    }
    // Replaces the running hive's file by rename, so the path now names a different file.
    fs::rename(folder / "restored.sqlite", file);
    // The copy holds its keys under the same ids: the handle's first call after the swap must
    // not reach the copy's namesake.
    HiveValue value;
    EXPECT_EQ(running.queryValue(lyrano, "restored", &value), RegStatus::kKeyDeleted);
    std::vector<HiveValue> values;
    EXPECT_EQ(running.listValues(lyrano, &values), RegStatus::kKeyDeleted);
    // Paths are resolved afresh in the new file, so only the copy's value shows and old is gone.
    EXPECT_EQ(probe.values("\\Software\\Lyrano"), std::vector<std::string>{"restored=dword:2"});
    // The stale handle stays refused after its first call, for writes too.
    EXPECT_EQ(running.setValue(lyrano, "lost", kRegDword, dwordBytes(3)), RegStatus::kKeyDeleted);

    // With the file deleted, a write through a path makes a new hive that holds only what was
    // written afterwards.
    fs::remove(file);
    probe.setDword("\\Software\\Lyrano", "new", 4);
    EXPECT_TRUE(fs::exists(file));
    SqliteHive reader(file);
    EXPECT_EQ(HiveProbe(reader).values("\\Software\\Lyrano"),
              std::vector<std::string>{"new=dword:4"});
}

// A reader that must never leave a hive behind: not where there was none, nor where the one it
// read was deleted (or moved away) while it ran. A hive put back is read again.
TEST(CurrentFileTest, AHiveThatMustNotBeMadeIsRefusedWhereverItIsMissing) {
    testing::TempFolder folder;
    const fs::path file = folder / "réglages-日本" / "hkcu.sqlite";
    HiveKey key = 0;
    {
        // With kRefuse, a missing hive is reported, not made.
        SqliteHive absent(file, SqliteHive::IfMissing::kRefuse);
        EXPECT_EQ(absent.openKey(kHkeyCurrentUser, "", kKeyRead, &key), RegStatus::kHiveIoFailed);
        EXPECT_NE(absent.unusableReason().find("is not there"), std::string::npos)
            << absent.unusableReason();
    }
    // Not even the missing folder is made, though its name mixes accented and Japanese characters.
    EXPECT_FALSE(fs::exists(file.parent_path()));

    {
        SqliteHive maker(file);
        HiveProbe(maker).setDword("\\Software\\Lyrano\\Lyro", "Top", 1);
    }
    SqliteHive reader(file, SqliteHive::IfMissing::kRefuse);
    HiveProbe probe(reader);
    ASSERT_EQ(probe.values("\\Software\\Lyrano\\Lyro"), std::vector<std::string>{"Top=dword:1"});
    // Moving the file away under the open reader must make its calls fail rather than make a new
    // file.
    fs::rename(file, folder / "sauvegarde.sqlite");
    EXPECT_EQ(reader.openKey(kHkeyCurrentUser, "Software", kKeyRead, &key),
              RegStatus::kHiveIoFailed);
    EXPECT_EQ(reader.createKey(kHkeyCurrentUser, "Software\\New", kKeyAllAccess, &key, nullptr),
              RegStatus::kHiveIoFailed);
    EXPECT_FALSE(fs::exists(file));

    // A file put back at the path is read again, and the earlier failure no longer shows in
    // unusableReason.
    fs::copy_file(folder / "sauvegarde.sqlite", file);
    EXPECT_EQ(probe.values("\\Software\\Lyrano\\Lyro"), std::vector<std::string>{"Top=dword:1"});
    EXPECT_EQ(reader.unusableReason(), "");
}

TEST(ReadOnlyMediumTest, AHiveThereIsReadButNeverWritten) {
    testing::ReadOnlyMedium medium;
    // When the medium cannot be set up here, the test prints why and hands the run to
    // UnprivilegedRerun, checking nothing more itself.
    if (!medium.unavailable().empty()) {
        std::printf("%s: run as nobody instead\n", medium.unavailable().c_str());
        testing::UnprivilegedRerun().run();
        return;
    }
    const fs::path file = medium.path() / "hkcu.sqlite";
    {
        // Written while the medium is still writable; freeze then makes it read-only.
        SqliteHive hive(file);
        HiveProbe(hive).setDword("\\Software\\Lyrano\\Lyro", "Top", 7);
    }
    ASSERT_TRUE(medium.freeze()) << medium.unavailable();
    SqliteHive hive(file);
    EXPECT_EQ(hive.unusableReason(), "");
    EXPECT_TRUE(hive.readOnly());
    HiveProbe probe(hive);
    EXPECT_EQ(probe.values("\\Software\\Lyrano\\Lyro"), std::vector<std::string>{"Top=dword:7"});
    HiveKey key = 0;
    // Even opening an existing key is refused when write rights are asked for.
    EXPECT_EQ(hive.openKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro", kKeyAllAccess, &key),
              RegStatus::kAccessDenied);
    EXPECT_EQ(hive.createKey(kHkeyCurrentUser, "Software\\New", kKeyRead, &key, nullptr),
              RegStatus::kAccessDenied);
}

// A backup put back read-only while lreset's window is open: a key that is there still opens
// with createKey, as the window's presence check opens Lyrano's key, and nothing is written.
TEST(ReadOnlyMediumTest, AHiveReplacedByAReadOnlyCopyStillOpensItsKeysWithCreateKey) {
    // A process with effective uid 0 ignores permission bits, so the read-only copy would stay
    // writable; in that case the test hands over to UnprivilegedRerun.
    if (::geteuid() == 0) {
        testing::UnprivilegedRerun().run();
        return;
    }
    testing::TempFolder folder;
    const fs::path file = folder / "hkcu.sqlite";
    SqliteHive hive(file);
    HiveProbe(hive).setDword("\\Software\\Lyrano\\Lyro", "Top", 1);
    const fs::path copy = folder / "copie à lire 日本.sqlite";
    {
        SqliteHive other(copy);
        HiveProbe(other).setDword("\\Software\\Lyrano\\Lyro", "Top", 2);
    }
    // Mode 0440 makes the copy read-only for its owner before it replaces the open hive's file.
    fs::permissions(copy, fs::perms::owner_read | fs::perms::group_read);
    fs::rename(copy, file);

    HiveKey key = 0;
    bool created = true;
    // createKey on a key that exists reports success with created false; the hive turns read-only
    // and reads the copy's value 2.
    EXPECT_EQ(hive.createKey(kHkeyCurrentUser, "Software\\Lyrano\\Lyro", kKeyRead, &key, &created),
              RegStatus::kSuccess);
    EXPECT_FALSE(created);
    EXPECT_TRUE(hive.readOnly());
    EXPECT_EQ(HiveProbe(hive).values("\\Software\\Lyrano\\Lyro"),
              std::vector<std::string>{"Top=dword:2"});
    // A missing key would need a write, so creating it is refused.
    EXPECT_EQ(hive.createKey(kHkeyCurrentUser, "Software\\Nouveau", kKeyRead, &key, nullptr),
              RegStatus::kAccessDenied);
}

}  // namespace
}  // namespace lreset
