// SPDX-License-Identifier: MIT
// The settings hive's file apart from the hive's own connection: making a new one, looking at
// what is at its path, and refusing a content that is not a hive of ours.
#include "SqliteHiveFile.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "FileDescriptor.h"
#include "RegName.h"
#include "SqliteStatements.h"

namespace lreset::hivefile {
namespace {

namespace fs = std::filesystem;

// The first bytes of an SQLite file, which say what it is before SQLite opens it, and where in
// them SQLite's file format puts what is read here (big-endian integers).
using Header = std::array<unsigned char, 100>;
constexpr std::size_t kWriteVersionAt = 18;  // 2 for WAL, written and read alike
constexpr std::size_t kReadVersionAt = 19;
constexpr std::size_t kUserVersionAt = 60;  // our layout version
constexpr std::size_t kApplicationIdAt = 68;
constexpr unsigned char kWalVersion = 2;
// A write-ahead log holds changes only beyond its header.
constexpr off_t kWalHeaderSize = 32;

// The files SQLite keeps beside a database while it is open.
const char* const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

std::string errnoText(int error) {
    return error == ENOSPC || error == EDQUOT ? "the disk is full" : std::strerror(error);
}

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

std::int32_t applicationIdOf(const Header& header) {
    return static_cast<std::int32_t>(bigEndian32(&header[kApplicationIdAt]));
}

std::int32_t layoutVersionOf(const Header& header) {
    return static_cast<std::int32_t>(bigEndian32(&header[kUserVersionAt]));
}

// A layout from before the first, or from a newer lreset than this one.
bool unknownVersion(std::int64_t version, const HiveLayout& layout) {
    return version < 1 || version > layout.version();
}

std::string unknownLayout(std::int64_t version, const HiveLayout& layout) {
    return "has layout version " + std::to_string(version) +
           ", which this lreset does not know (it reads versions 1 to " +
           std::to_string(layout.version()) + ")";
}

// What a file that is not a regular one is, for a person: a hive must be a plain file.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "not a plain file";
}

// --- Making a new hive ---

// Makes the missing folders of `folder`, each private to the user whatever the umask: they
// hold the user's settings. Folders already there keep their modes.
bool makeFolders(const fs::path& folder, std::string* failure) {
    if (folder.empty()) {
        return true;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return true;
        }
        *failure = folder.string() + " is not a folder";
        return false;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !makeFolders(folder.parent_path(), failure)) {
        return false;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *failure = "cannot create the folder " + folder.string() + ": " + errnoText(errno);
        return false;
    }
    if (::chmod(folder.c_str(), 0700) != 0) {
        *failure = "cannot make the folder " + folder.string() + " private: " + errnoText(errno);
        return false;
    }
    return true;
}

std::string randomSuffix() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string suffix;
    for (int i = 0; i < 12; ++i) {
        suffix += kHex[random() & 0x0F];
    }
    return suffix;
}

// Writes what the file `path` holds to the disk. The folder is synced the same way, so that the
// new name survives a power cut.
bool syncPath(const fs::path& path, int flags, std::string* failure) {
    FileDescriptor fd(::open(path.c_str(), flags | O_CLOEXEC));
    if (!fd.valid()) {
        *failure = "cannot open " + path.string() + " to sync it: " + errnoText(errno);
        return false;
    }
    const bool synced = ::fsync(fd.get()) == 0;
    const int syncError = errno;
    const bool closed = fd.close();
    if (!synced || !closed) {
        *failure = "cannot write " + path.string() +
                   " to the disk: " + errnoText(synced ? errno : syncError);
        return false;
    }
    return true;
}

void removeWithCompanions(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
    removeCompanions(file);
}

// The file exists, private, before SQLite opens it; its journal files take its mode.
bool createPrivateFile(const fs::path& temporary, std::string* failure) {
    FileDescriptor fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) {
        *failure = errnoText(errno);
        return false;
    }
    const bool madePrivate = ::fchmod(fd.get(), 0600) == 0;
    const int modeError = errno;
    if (!fd.close() || !madePrivate) {
        *failure = errnoText(madePrivate ? errno : modeError);
        return false;
    }
    return true;
}

// Writes a new hive's tables into `temporary` through SQLite and closes it.
bool writeTables(const fs::path& temporary, const HiveLayout& layout, std::string* failure) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(temporary.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    SqliteConnection db(raw);
    if (rc == SQLITE_OK) {
        rc = writeSchema(db.get(), layout);
    }
    if (rc != SQLITE_OK) {
        *failure = plainWords(db.get(), rc);
        return false;
    }
    // Closing empties the log into the file; a close that fails has not.
    rc = sqlite3_close(db.release());
    if (rc != SQLITE_OK) {
        *failure = plainWords(rc, 0);
        return false;
    }
    return true;
}

bool leftNoCompanion(const fs::path& temporary, std::string* failure) {
    for (const char* suffix : kCompanionSuffixes) {
        std::error_code ec;
        if (fs::exists(fs::path(temporary.string() + suffix), ec) || ec) {
            *failure = "SQLite left its " + std::string(suffix + 1) + " file behind";
            return false;
        }
    }
    return true;
}

// SQLite may finish the switch to a log only while closing, and a close does not report a
// failure to do so: the file itself says whether everything is in it.
bool reachedDiskWhole(const fs::path& temporary, const HiveLayout& layout) {
    Header header{};
    const FileDescriptor in(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
    const bool read = in.valid() && ::read(in.get(), header.data(), header.size()) ==
                                        static_cast<ssize_t>(header.size());
    return read && header[kWriteVersionAt] == kWalVersion &&
           header[kReadVersionAt] == kWalVersion && applicationIdOf(header) == kHiveApplicationId &&
           layoutVersionOf(header) == layout.version();
}

// Builds a whole new hive in `temporary`; false, with the reason, when any step fails.
bool buildFile(const fs::path& temporary, const HiveLayout& layout, std::string* failure) {
    if (!createPrivateFile(temporary, failure) || !writeTables(temporary, layout, failure) ||
        !leftNoCompanion(temporary, failure) || !syncPath(temporary, O_RDONLY, failure)) {
        return false;
    }
    if (!reachedDiskWhole(temporary, layout)) {
        *failure = "it did not reach the disk whole: the disk is full or failing";
        return false;
    }
    return true;
}

// Gives the whole hive in `temporary` the name `file`, unless something appeared there
// meanwhile, and lets go of the temporary name.
std::error_code linkIntoPlace(const fs::path& temporary, const fs::path& file) {
    std::error_code ec;
    fs::create_hard_link(temporary, file, ec);
    // (symlink_status: a link that leads nowhere is still something not to replace.)
    if (ec && !fs::exists(fs::symlink_status(file))) {
        // A file system without hard links: a plain rename, which might replace a hive that
        // appeared meanwhile, is still better than no hive at all, so only do it if none did.
        fs::rename(temporary, file, ec);
    }
    removeWithCompanions(temporary);
    return ec;
}

// --- Looking at what is there ---

// SQLite's locks (its unix VFS): a connection holds a shared lock on these bytes of its database
// for as long as it is open in WAL mode, and one on the "dead man switch" byte of the shared
// memory for as long as it uses it.
constexpr off_t kSharedLockFirst = 0x40000002;
constexpr off_t kSharedLockSize = 510;
constexpr off_t kShmDeadManSwitch = 128;

// Whether another process holds a lock on the bytes of `fd` that a write lock would meet. An
// open file description lock asks without taking anything.
bool lockedByOthers(int fd, off_t start, off_t length) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

std::optional<Refusal> cannotRead(int error) {
    return Refusal{RegStatus::kHiveIoFailed, "cannot be read: " + errnoText(error)};
}

// Reads from `fd` until `header` is full or the file ends; *got receives how much it read.
std::optional<Refusal> readHeader(int fd, Header* header, std::size_t* got) {
    *got = 0;
    while (*got < header->size()) {
        const ssize_t n = ::read(fd, header->data() + *got, header->size() - *got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return cannotRead(errno);
        }
        if (n == 0) {
            break;
        }
        *got += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

// Opens `file` without waiting and reads its header, refusing what is not a plain file. Its type
// is checked on what was opened: a named pipe or a device at the path must not hang lreset.
std::optional<Refusal> readPlainFile(const fs::path& file, Header* header, std::size_t* got) {
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        return cannotRead(errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        return cannotRead(errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return Refusal{RegStatus::kHiveCorrupt,
                       std::string("is ") + kindOf(st.st_mode) + ", not a settings hive"};
    }
    return readHeader(fd.get(), header, got);
}

// --- Refusing a content ---

// Refuses a layout other than ours, as SQLite sees the file within the read in progress. The
// header read before is the file's; a newer lreset's change of layout may still be in the log,
// where only SQLite sees it. (A file that cannot be read that far is left to the check of its
// pages, which says why.)
std::optional<Refusal> loggedVersionRefusal(sqlite3* db, const HiveLayout& layout) {
    const auto loggedVersion = pragmaValue(db, "user_version");
    if (loggedVersion && unknownVersion(*loggedVersion, layout)) {
        return Refusal{RegStatus::kHiveCorrupt, unknownLayout(*loggedVersion, layout)};
    }
    return std::nullopt;
}

// The text of the first column of the first row of `sql`, run within the read in progress
// (empty for NULL or no row); or, in *refusal, why it could not be read: damage, or a hive
// that SQLite cannot read at all, as when its folder may not be written and SQLite cannot make
// the files it reads a WAL hive with.
std::string firstValue(sqlite3* db, const char* sql, std::optional<Refusal>* refusal) {
    int step = SQLITE_OK;
    const SqliteStatementPtr statement = prepareStatement(db, sql, &step);
    if ((step & 0xFF) == SQLITE_ERROR) {
        *refusal = Refusal{
            RegStatus::kHiveCorrupt,
            std::string("does not hold the tables of a settings hive: ") + sqlite3_errmsg(db)};
        return {};
    }
    if (step == SQLITE_OK) {
        step = sqlite3_step(statement.get());
    }
    if (step == SQLITE_ROW || step == SQLITE_DONE) {
        const unsigned char* text =
            step == SQLITE_ROW ? sqlite3_column_text(statement.get(), 0) : nullptr;
        return text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    if (statusOf(step) == RegStatus::kHiveCorrupt) {
        // SQLite's own words, which those who meet them search for.
        *refusal =
            Refusal{RegStatus::kHiveCorrupt, std::string("is damaged: ") + sqlite3_errmsg(db)};
    } else if (sqlite3_extended_errcode(db) == SQLITE_READONLY_DIRECTORY) {
        // SQLite's own words ("attempt to write a readonly database") would puzzle someone
        // who only asked to read.
        *refusal = Refusal{statusOf(step),
                           "cannot be read: its folder may not be written, and the hive's "
                           "write-ahead log lives there"};
    } else {
        *refusal = Refusal{statusOf(step), "cannot be read: " + plainWords(db, step)};
    }
    return {};
}

// Refuses a damaged file by what can be seen of it at a cost that does not grow with it: its
// size against its page count (where no log may still add pages), the first and last entries
// of each table and index (the pages down both edges of every tree), and the root key. Damage
// elsewhere shows when SQLite reads it, and the call that reads it fails.
std::optional<Refusal> shapeRefusal(sqlite3* db, const fs::path& file) {
    std::optional<Refusal> refusal;
    const std::string pageSize = firstValue(db, "PRAGMA page_size", &refusal);
    const std::string pageCount = !refusal ? firstValue(db, "PRAGMA page_count", &refusal) : "";
    if (refusal) {
        return refusal;
    }
    struct stat log {};
    struct stat hive {};
    const bool logged =
        ::stat((file.string() + "-wal").c_str(), &log) == 0 && log.st_size > kWalHeaderSize;
    if (!logged && ::stat(file.c_str(), &hive) == 0) {
        const long long expected = std::stoll(pageSize) * std::stoll(pageCount);
        if (hive.st_size != expected) {
            return Refusal{RegStatus::kHiveCorrupt,
                           "is damaged: it holds " + std::to_string(hive.st_size) +
                               " bytes where its pages make " + std::to_string(expected)};
        }
    }
    static constexpr const char* kEdges[] = {
        "SELECT min(id) FROM keys",        "SELECT max(id) FROM keys",
        "SELECT min(parent) FROM keys",    "SELECT max(parent) FROM keys",
        "SELECT min(key) FROM key_values", "SELECT max(key) FROM key_values",
    };
    for (const char* edge : kEdges) {
        firstValue(db, edge, &refusal);
        if (refusal) {
            return refusal;
        }
    }
    if (firstValue(db, "SELECT count(*) FROM keys WHERE id = 1 AND parent IS NULL", &refusal) !=
            "1" &&
        !refusal) {
        return Refusal{RegStatus::kHiveCorrupt, "is damaged: its root key is missing"};
    }
    return refusal;
}

// Refuses a damaged file, or one whose pages cannot be checked, by SQLite's check of every
// page and index, within the read in progress. (quick_check would pass an index that lacks
// rows of its table, and a lookup through it would then miss a key and make it twice.)
std::optional<Refusal> pageRefusal(sqlite3* db) {
    std::optional<Refusal> refusal;
    std::string verdict = firstValue(db, "PRAGMA integrity_check(1)", &refusal);
    if (refusal) {
        return refusal;
    }
    if (verdict != "ok") {
        // SQLite's report runs over several lines; the reason is shown as one. (SQLite gives no
        // text when it runs out of memory for it; that is no verdict of "ok" either.)
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        return Refusal{RegStatus::kHiveCorrupt,
                       "is damaged: " + (verdict.empty() ? std::string("no verdict") : verdict)};
    }
    return std::nullopt;
}

std::optional<Refusal> damaged(std::string what) {
    return Refusal{RegStatus::kHiveCorrupt, "is damaged: " + std::move(what)};
}

// The text of a column of the current row, valid until the next step.
std::string_view textColumn(sqlite3_stmt* row, int column) {
    const unsigned char* text = sqlite3_column_text(row, column);
    return text != nullptr
               ? std::string_view(reinterpret_cast<const char*>(text),
                                  static_cast<std::size_t>(sqlite3_column_bytes(row, column)))
               : std::string_view();
}

std::string keyLabel(std::int64_t id) {
    return "key " + std::to_string(id);
}

// Runs `sql` over every row within the read in progress, handing each to `row`, which returns a
// refusal to stop at. Pages that cannot be read are refused as firstValue refuses them.
template <class Row>
std::optional<Refusal> eachRow(sqlite3* db, const char* sql, Row&& row) {
    int rc = SQLITE_OK;
    const SqliteStatementPtr statement = prepareStatement(db, sql, &rc);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(statement.get());
        if (rc == SQLITE_ROW) {
            if (auto refusal = row(statement.get())) {
                return refusal;
            }
        }
    }
    if (rc != SQLITE_DONE) {
        std::optional<Refusal> refusal;
        firstValue(db, sql, &refusal);
        return refusal ? refusal : damaged(sqlite3_errmsg(db));
    }
    return std::nullopt;
}

// Refuses rows that SQLite finds whole but that the hive's rules forbid, and that would send a
// walk of the tree astray: a key other than the root without a parent made before it (which
// also rules out a key that is its own ancestor), a name no key may have (empty, which reads as
// its parent again, too long, with a backslash), a folded name that is not the name's fold, a
// count of subkeys that is not theirs, and a value whose key is missing or whose name is wrong.
// One pass over each table, in the order SQLite keeps it.
std::optional<Refusal> rowsRefusal(sqlite3* db) {
    // Each key's stored count of subkeys, and how many the pass has found below it.
    struct Counts {
        std::int64_t stored = 0;
        std::int64_t found = 0;
    };
    std::unordered_map<std::int64_t, Counts> keys;
    static constexpr const char* kKeyRows =
        "SELECT id, parent, name, fold, subkeys FROM keys ORDER BY id";
    auto refusal = eachRow(db, kKeyRows, [&keys](sqlite3_stmt* row) -> std::optional<Refusal> {
        const std::int64_t id = sqlite3_column_int64(row, 0);
        keys[id].stored = sqlite3_column_int64(row, 4);
        if (id == 1) {
            return sqlite3_column_type(row, 1) == SQLITE_NULL
                       ? std::nullopt
                       : damaged("its root key has a parent");
        }
        // Rows come by id, so a parent made before its key has been seen already.
        const auto parent = sqlite3_column_type(row, 1) == SQLITE_NULL
                                ? keys.end()
                                : keys.find(sqlite3_column_int64(row, 1));
        if (parent == keys.end() || parent->first >= id) {
            return damaged(keyLabel(id) + " is not below a key made before it");
        }
        ++parent->second.found;
        const std::string_view name = textColumn(row, 2);
        if (const std::string fault = keyNameFault(name); !fault.empty()) {
            return damaged(keyLabel(id) + " has a name that no key may have: it " + fault);
        }
        if (textColumn(row, 3) != foldCase(name)) {
            return damaged(keyLabel(id) + " is filed under another name than its own");
        }
        return std::nullopt;
    });
    if (refusal) {
        return refusal;
    }
    for (const auto& [id, counts] : keys) {
        if (counts.stored != counts.found) {
            return damaged(keyLabel(id) + " miscounts its subkeys");
        }
    }
    static constexpr const char* kValueRows = "SELECT key, name, fold FROM key_values";
    return eachRow(db, kValueRows, [&keys](sqlite3_stmt* row) -> std::optional<Refusal> {
        const std::int64_t id = sqlite3_column_int64(row, 0);
        if (!keys.contains(id)) {
            return damaged("a value belongs to " + keyLabel(id) + ", which is missing");
        }
        const std::string_view name = textColumn(row, 1);
        if (checkValueName(name) != RegStatus::kSuccess || textColumn(row, 2) != foldCase(name)) {
            return damaged(keyLabel(id) +
                           " has a value whose name is not stored as the hive stores it");
        }
        return std::nullopt;
    });
}

}  // namespace

FileIdentity identityAt(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return {};
    }
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

fs::path resolvedPath(const fs::path& path) {
    std::error_code ec;
    fs::path file = fs::absolute(path, ec);
    if (ec) {
        return path;
    }
    // The last name is followed by hand, since a link that leads nowhere is where a new hive
    // goes; the folders above it are resolved as the system resolves them.
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(file, ec)); ++hop) {
        const fs::path target = fs::read_symlink(file, ec);
        if (ec) {
            break;
        }
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    fs::path resolved = fs::weakly_canonical(file, ec);
    return ec ? file : resolved;
}

CompanionUse companionUse(const fs::path& file) {
    const fs::path shm(file.string() + "-shm");
    const FileDescriptor memory(
        ::open(shm.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!memory.valid() || !lockedByOthers(memory.get(), kShmDeadManSwitch, 1)) {
        std::error_code ec;
        const bool any = memory.valid() || fs::exists(fs::path(file.string() + "-wal"), ec);
        return any ? CompanionUse::kUnused : CompanionUse::kNone;
    }
    // Someone uses the shared memory; a connection to this very file would also hold its
    // shared lock on it.
    const FileDescriptor database(
        ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return database.valid() && lockedByOthers(database.get(), kSharedLockFirst, kSharedLockSize)
               ? CompanionUse::kThisFile
               : CompanionUse::kAnotherFile;
}

bool openInOtherProcesses(const fs::path& file) {
    const FileIdentity wanted = identityAt(file);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<std::uint64_t>(st.st_dev) != wanted.device ||
            static_cast<std::uint64_t>(st.st_ino) != wanted.inode) {
            continue;
        }
        // A plain (process-owned) lock query: this process's own locks never conflict with it.
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = kSharedLockFirst;
        probe.l_len = kSharedLockSize;
        return ::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
    }
    return true;
}

bool changesLeftInLog(const fs::path& file) {
    struct stat log {};
    return ::stat((file.string() + "-wal").c_str(), &log) == 0 && log.st_size > kWalHeaderSize;
}

void removeCompanions(const fs::path& file) {
    std::error_code ignored;
    for (const char* suffix : kCompanionSuffixes) {
        fs::remove(fs::path(file.string() + suffix), ignored);
    }
}

fs::path setLeftLogAside(const fs::path& file) {
    const fs::path log(file.string() + "-wal");
    fs::path aside;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(log, ec))) {
        aside = fs::path(log.string() + ".left-" + randomSuffix());
        fs::rename(log, aside, ec);
        if (ec) {
            return {};
        }
    }
    fs::remove(fs::path(file.string() + "-shm"), ec);
    fs::remove(fs::path(file.string() + "-journal"), ec);
    return aside;
}

std::optional<Refusal> reachOrCreate(const fs::path& file, bool mayCreate,
                                     const HiveLayout& layout) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        return Refusal{RegStatus::kHiveIoFailed, "cannot be reached: " + ec.message()};
    }
    if (!fs::exists(status)) {
        if (!mayCreate) {
            return Refusal{RegStatus::kHiveIoFailed, "is not there: no settings hive was found"};
        }
        return create(file, layout);
    }
    if (fs::is_directory(status)) {
        return Refusal{RegStatus::kHiveCorrupt, "is a folder, not a settings hive"};
    }
    // (A socket cannot even be opened to look at; the header check sees the rest.)
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        return Refusal{RegStatus::kHiveCorrupt, "is a socket, not a settings hive"};
    }
    return std::nullopt;
}

std::optional<Refusal> create(const fs::path& file, const HiveLayout& layout) {
    std::string failure;
    if (!makeFolders(file.parent_path(), &failure)) {
        return Refusal{RegStatus::kHiveIoFailed, std::move(failure)};
    }
    // The new hive is built beside its final name and linked into place in one step, so that
    // nobody, a second lreset included, ever sees a half-made file there.
    // Its name is random: two creators may share a process id (in two PID namespaces), and
    // each must build its own file.
    fs::path temporary = file;
    temporary += ".new-" + randomSuffix();
    if (!buildFile(temporary, layout, &failure)) {
        removeWithCompanions(temporary);
        return Refusal{RegStatus::kHiveIoFailed, "cannot create a settings hive: " + failure};
    }
    const std::error_code ec = linkIntoPlace(temporary, file);
    if (ec && !fs::exists(file)) {
        return Refusal{RegStatus::kHiveIoFailed,
                       "cannot create the settings hive: " + errnoText(ec.value())};
    }
    // The hive is whole either way; a name that a power cut loses only means no hive, which the
    // next start makes again.
    std::string ignored;
    syncPath(file.parent_path().empty() ? fs::path(".") : file.parent_path(),
             O_RDONLY | O_DIRECTORY, &ignored);
    return std::nullopt;
}

std::optional<Refusal> headerRefusal(const fs::path& file, const HiveLayout& layout) {
    // Look at the header before SQLite does anything with the file: opening a database
    // read-write may switch its journal, and a file that is not ours must stay as it is.
    Header header{};
    std::size_t got = 0;
    if (auto refusal = readPlainFile(file, &header, &got)) {
        return refusal;
    }
    if (got == 0) {
        return Refusal{RegStatus::kHiveCorrupt, "is empty, not a settings hive"};
    }
    if (got < header.size() || std::memcmp(header.data(), "SQLite format 3", 16) != 0) {
        return Refusal{RegStatus::kHiveCorrupt, "is not a settings hive (not an SQLite file)"};
    }
    if (applicationIdOf(header) != kHiveApplicationId) {
        return Refusal{RegStatus::kHiveCorrupt,
                       "is another program's SQLite database, not a settings hive"};
    }
    if (unknownVersion(layoutVersionOf(header), layout)) {
        return Refusal{RegStatus::kHiveCorrupt, unknownLayout(layoutVersionOf(header), layout)};
    }
    return std::nullopt;
}

std::optional<Refusal> contentRefusal(sqlite3* db, const fs::path& file, Check check,
                                      const HiveLayout& layout) {
    if (auto refusal = loggedVersionRefusal(db, layout)) {
        return refusal;
    }
    if (check == Check::kShape) {
        return shapeRefusal(db, file);
    }
    auto refusal = pageRefusal(db);
    return refusal ? refusal : rowsRefusal(db);
}

}  // namespace lreset::hivefile
