// SPDX-License-Identifier: MIT
// SqliteHive: the hive as an SQLite file.
//
// Layout (user_version 1): one row per key in `keys` (the root has id 1 and no parent), one row
// per value in `key_values`, clustered by key so that writing a value touches one page; `seq`
// keeps the order in which a key's values were created (it only grows, gaps are allowed). Every
// name is stored as first written and, beside it, in its folded form, which carries the uniqueness
// and the sort order. Ids are never reused (AUTOINCREMENT), so a handle whose row has gone knows
// its key was deleted. Each key counts its subkeys, so that enumerating from either end costs the
// same whatever the key holds.
#include "SqliteHive.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "RegName.h"

namespace lreset {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kRootId = 1;
// The key id of a handle whose key went with a file that is no longer the hive, or with an
// undone batch; no row has it, so the handle reads as deleted.
constexpr std::int64_t kGoneId = 0;
// What the owner of a key may always do to it, whatever the key grants: read and change its
// rights. This is how a restricted key can be given its rights back.
constexpr RegAccess kOwnerRights = kReadControl | kWriteDac;
constexpr RegAccess kWriteRights =
    kKeySetValue | kKeyCreateSubKey | kKeyCreateLink | kDelete | kWriteDac | kWriteOwner;

// An SQLite failure inside a call; caught once, where the call's transaction ends.
struct SqlFailure {
    int code;
};

RegStatus statusOf(int code, int systemErrno = 0) {
    if (systemErrno == ENOSPC || systemErrno == EDQUOT || (code & 0xFF) == SQLITE_FULL) {
        return RegStatus::kDiskFull;
    }
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return RegStatus::kBusy;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return RegStatus::kAccessDenied;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_SCHEMA:
        case SQLITE_MISMATCH:
            return RegStatus::kHiveCorrupt;
        default:
            return RegStatus::kHiveIoFailed;
    }
}

// SQLite's failure in the words of someone who keeps settings, not databases.
std::string plainWords(int code, int systemErrno) {
    if (statusOf(code, systemErrno) == RegStatus::kDiskFull) {
        return "the disk is full";
    }
    if (systemErrno == EROFS) {
        return "it is on a read-only medium";
    }
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "it is in use by another program";
        case SQLITE_READONLY:
            return "it is read-only";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return "it is damaged";
        case SQLITE_NOMEM:
            return "there is not enough memory";
        default:
            break;
    }
    if (systemErrno != 0) {
        return std::strerror(systemErrno);
    }
    return sqlite3_errstr(code);
}

std::string plainWords(sqlite3* db, int code) {
    return plainWords(code, db ? sqlite3_system_errno(db) : 0);
}

std::string unknownLayout(std::int64_t version) {
    return "has layout version " + std::to_string(version) +
           ", which this lreset does not know (it reads version " +
           std::to_string(SqliteHive::kSchemaVersion) + ")";
}

// The integer a pragma such as user_version reads; nothing when it cannot be read.
std::optional<std::int64_t> pragmaValue(sqlite3* db, const char* name) {
    sqlite3_stmt* raw = nullptr;
    const std::string sql = std::string("PRAGMA ") + name;
    std::optional<std::int64_t> value;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) == SQLITE_OK &&
        sqlite3_step(raw) == SQLITE_ROW) {
        value = sqlite3_column_int64(raw, 0);
    }
    sqlite3_finalize(raw);
    return value;
}

// What makes a new hive, in the format of sqlite3_mprintf: it takes the application id, the
// layout version and the rights a new key grants, in that order. It is one transaction, with a
// rollback journal synced at each step: the switch to a write-ahead log comes after it.
constexpr const char* kSchema = R"sql(
PRAGMA synchronous = FULL;
BEGIN;
PRAGMA application_id = %d;
PRAGMA user_version = %d;
CREATE TABLE keys (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES keys(id),
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  rights INTEGER NOT NULL DEFAULT %u,
  subkeys INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX keys_by_parent ON keys(parent, fold);
CREATE TABLE key_values (
  key INTEGER NOT NULL REFERENCES keys(id),
  fold TEXT NOT NULL,
  seq INTEGER NOT NULL,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY (key, fold)) WITHOUT ROWID;
INSERT INTO keys(id, parent, name, fold) VALUES (1, NULL, '', '');
COMMIT;
)sql";

// The SQL that makes a new hive.
std::string schemaSql() {
    const std::unique_ptr<char, void (*)(void*)> sql(
        sqlite3_mprintf(kSchema, SqliteHive::kApplicationId, SqliteHive::kSchemaVersion,
                        kKeyAllAccess),
        &sqlite3_free);
    if (!sql) {
        throw std::bad_alloc();
    }
    return sql.get();
}

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Why a file is refused: the status every call then fails with, and the reason, for a person.
struct Refusal {
    RegStatus status;
    std::string reason;
};

// Refuses a layout other than ours, as SQLite sees the file within the read in progress. The
// header that SqliteHive read is the file's; a newer lreset's change of layout may still be in
// the log, where only SQLite sees it. (A file that cannot be read that far is left to the check
// of its pages, which says why.)
std::optional<Refusal> loggedVersionRefusal(sqlite3* db) {
    const auto loggedVersion = pragmaValue(db, "user_version");
    if (loggedVersion && *loggedVersion != SqliteHive::kSchemaVersion) {
        return Refusal{RegStatus::kHiveCorrupt, unknownLayout(*loggedVersion)};
    }
    return std::nullopt;
}

// Refuses a damaged file, or one whose pages cannot be checked, within the read in progress.
// A damaged file is refused before anything is written to it: SQLite would otherwise go on
// writing around the damage.
std::optional<Refusal> pageRefusal(sqlite3* db) {
    std::string verdict;
    int step = SQLITE_OK;
    {
        sqlite3_stmt* raw = nullptr;
        step = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &raw, nullptr);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> quickCheck(raw,
                                                                               &sqlite3_finalize);
        if (step == SQLITE_OK) {
            step = sqlite3_step(quickCheck.get());
        }
        if (step == SQLITE_ROW) {
            // SQLite gives no text when it runs out of memory for it; that is no verdict of "ok".
            const unsigned char* text = sqlite3_column_text(quickCheck.get(), 0);
            verdict = text != nullptr ? reinterpret_cast<const char*>(text) : "no verdict";
        } else if (sqlite3_extended_errcode(db) == SQLITE_READONLY_DIRECTORY) {
            // SQLite's own words ("attempt to write a readonly database") would puzzle someone
            // who only asked to read.
            verdict = "its folder may not be written, and the hive's write-ahead log lives there";
        } else {
            verdict = plainWords(db, step);
        }
    }
    if (step != SQLITE_ROW && statusOf(step) != RegStatus::kHiveCorrupt) {
        // Not damage: the check could not run at all, as when a hive's folder may not be
        // written and SQLite cannot make the files it reads a WAL hive with.
        return Refusal{statusOf(step), "cannot be read: " + verdict};
    }
    if (verdict != "ok") {
        // SQLite's report runs over several lines; the reason is shown as one.
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        return Refusal{RegStatus::kHiveCorrupt, "is damaged: " + verdict};
    }
    return std::nullopt;
}

}  // namespace

// One use of a prepared statement: binds, steps, reads columns, and resets it afterwards so the
// statement can be used again and holds no read lock.
class SqliteHive::Query {
  public:
    explicit Query(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Query() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int index, std::int64_t value) {
        check(sqlite3_bind_int64(stmt_, index, value));
        return *this;
    }
    Query& bind(int index, std::string_view text) {
        check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Query& bind(int index, std::span<const std::uint8_t> bytes) {
        // A zero-length blob, not NULL, for an empty value.
        static constexpr std::uint8_t kNothing = 0;
        check(sqlite3_bind_blob(stmt_, index, bytes.empty() ? &kNothing : bytes.data(),
                                static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }

    // True while a row is there to read.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            throw SqlFailure{rc};
        }
        return false;
    }
    void run() { step(); }

    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::string text(int column) const {
        const auto* p = sqlite3_column_text(stmt_, column);
        return p ? std::string(reinterpret_cast<const char*>(p),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }
    std::vector<std::uint8_t> blob(int column) const {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
        const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
        return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
    }

  private:
    void check(int rc) const {
        if (rc != SQLITE_OK) {
            throw SqlFailure{rc};
        }
    }
    sqlite3_stmt* stmt_;
};

enum class SqliteHive::Sql : int {
    kBegin,
    kBeginImmediate,
    kCommit,
    kRollback,
    kSavepoint,
    kRelease,
    kRollbackTo,
    kOthersVersion,
    kLastKeyId,
    kKeyRow,
    kKeyParent,
    kFindChild,
    kInsertKey,
    kCountSubkey,
    kChildNames,
    kFirstChild,
    kLastChild,
    kChildrenInOrder,
    kDeleteKeyValues,
    kDeleteKey,
    kSetRights,
    kValueNames,
    kValuesInOrder,
    kLastSequence,
    kQueryValue,
    kPutValue,
    kDeleteValue,
    kCount
};

namespace {

constexpr std::array<const char*, static_cast<int>(SqliteHive::Sql::kCount)> kStatements = {
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT call",
    "RELEASE call",
    "ROLLBACK TO call",
    "PRAGMA data_version",
    "SELECT coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'keys'), 1)",
    "SELECT rights, subkeys FROM keys WHERE id = ?1",
    "SELECT parent FROM keys WHERE id = ?1",
    "SELECT id, rights, name FROM keys WHERE parent = ?1 AND fold = ?2",
    "INSERT INTO keys(parent, name, fold) VALUES (?1, ?2, ?3)",
    "UPDATE keys SET subkeys = subkeys + ?2 WHERE id = ?1",
    "SELECT name FROM keys WHERE parent = ?1",
    "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1",
    "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold DESC LIMIT 1",
    "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold",
    "DELETE FROM key_values WHERE key = ?1",
    "DELETE FROM keys WHERE id = ?1",
    "UPDATE keys SET rights = ?2 WHERE id = ?1",
    "SELECT name FROM key_values WHERE key = ?1",
    "SELECT fold FROM key_values WHERE key = ?1 ORDER BY seq",
    "SELECT coalesce(max(seq), 0) FROM key_values WHERE key = ?1",
    "SELECT name, type, data FROM key_values WHERE key = ?1 AND fold = ?2",
    // Replacing keeps the value's place in the creation order and its first spelling.
    "INSERT INTO key_values(key, fold, seq, name, type, data) VALUES (?1, ?2, ?6, ?3, ?4, ?5) "
    "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM key_values WHERE key = ?1 AND fold = ?2",
};

}  // namespace

void SqliteHive::DbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void SqliteHive::StmtFinalizer::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

// One call's transaction: begun on construction, rolled back unless committed. Inside a batch it
// is a savepoint of the batch's transaction (reads need none).
class SqliteHive::Transaction {
  public:
    Transaction(SqliteHive& hive, bool write) : hive_(hive), inBatch_(!hive.batches_.empty()) {
        if (!inBatch_) {
            hive_.query(write ? Sql::kBeginImmediate : Sql::kBegin).run();
            open_ = true;
        } else if (write) {
            hive_.query(Sql::kSavepoint).run();
            open_ = true;
        }
    }
    ~Transaction() {
        if (open_) {
            hive_.undo(inBatch_);
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit() {
        if (open_) {
            hive_.query(inBatch_ ? Sql::kRelease : Sql::kCommit).run();
            open_ = false;
        }
    }

  private:
    SqliteHive& hive_;
    bool inBatch_;
    bool open_ = false;
};

SqliteHive::SqliteHive(std::filesystem::path file) : file_(std::move(file)) {
    open();
}

SqliteHive::~SqliteHive() {
    statements_.clear();
    db_.reset();
}

void SqliteHive::markUnusable(RegStatus status, std::string reason) {
    statements_.clear();
    db_.reset();
    unusableStatus_ = status;
    unusableReason_ = file_.string() + ": " + std::move(reason);
}

sqlite3_stmt* SqliteHive::statement(Sql which) {
    auto& slot = statements_[static_cast<int>(which)];
    if (!slot) {
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(db_.get(), kStatements[static_cast<std::size_t>(which)],
                                          -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            throw SqlFailure{rc};
        }
        slot.reset(stmt);
    }
    return slot.get();
}

SqliteHive::Query SqliteHive::query(Sql which) {
    return Query(statement(which));
}

namespace {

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

// An SQLite URI that opens `path` as a file nobody changes while it is open.
std::string immutableUri(const fs::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path.string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::strchr("/._-~", c) != nullptr) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0x0F];
        }
    }
    return uri + "?immutable=1";
}

std::string errnoText(int error) {
    return error == ENOSPC || error == EDQUOT ? "the disk is full" : std::strerror(error);
}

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

// Writes what the file `path` holds to the disk. The folder is synced the same way, so that the
// new name survives a power cut.
bool syncPath(const fs::path& path, int flags, std::string* failure) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        *failure = "cannot open " + path.string() + " to sync it: " + errnoText(errno);
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        *failure = "cannot write " + path.string() +
                   " to the disk: " + errnoText(synced ? errno : syncError);
        return false;
    }
    return true;
}

// The files SQLite keeps beside a database while it is open.
const char* const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

void removeWithCompanions(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
    for (const char* suffix : kCompanionSuffixes) {
        fs::remove(fs::path(file.string() + suffix), ignored);
    }
}

}  // namespace

// The identity of what is at `path` now, following a symlink.
SqliteHive::FileIdentity SqliteHive::identityAt(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return {};
    }
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

bool SqliteHive::buildFile(const fs::path& temporary, std::string* failure) {
    // The file exists, private, before SQLite opens it; its journal files take its mode.
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *failure = errnoText(errno);
        return false;
    }
    const bool private_ = ::fchmod(fd, 0600) == 0;
    const int modeError = errno;
    if (::close(fd) != 0 || !private_) {
        *failure = errnoText(private_ ? errno : modeError);
        return false;
    }

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(temporary.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db.get(), schemaSql().c_str(), nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        // The switch to a write-ahead log is the last change, made whole in the header. SQLite
        // answers the mode it is in, which stays the old one when the switch fails.
        sqlite3_stmt* walStmt = nullptr;
        rc = sqlite3_prepare_v2(db.get(), "PRAGMA journal_mode = WAL", -1, &walStmt, nullptr);
        if (rc == SQLITE_OK) {
            const int step = sqlite3_step(walStmt);
            const unsigned char* mode =
                step == SQLITE_ROW ? sqlite3_column_text(walStmt, 0) : nullptr;
            if (step != SQLITE_ROW) {
                rc = step;
            } else if (mode == nullptr || std::strcmp(reinterpret_cast<const char*>(mode), "wal")) {
                rc = SQLITE_FULL;
            }
        }
        sqlite3_finalize(walStmt);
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
    for (const char* suffix : kCompanionSuffixes) {
        std::error_code ec;
        if (fs::exists(fs::path(temporary.string() + suffix), ec) || ec) {
            *failure = "SQLite left its " + std::string(suffix + 1) + " file behind";
            return false;
        }
    }
    if (!syncPath(temporary, O_RDONLY, failure)) {
        return false;
    }
    // SQLite may finish the switch to a log only while closing, and a close does not report a
    // failure to do so: the file itself says whether everything is in it.
    std::array<unsigned char, 100> header{};
    const int in = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    const bool read =
        in >= 0 && ::read(in, header.data(), header.size()) == static_cast<ssize_t>(header.size());
    if (in >= 0) {
        ::close(in);
    }
    if (!read || header[18] != 2 || header[19] != 2 ||
        static_cast<std::int32_t>(bigEndian32(&header[68])) != kApplicationId ||
        static_cast<std::int32_t>(bigEndian32(&header[60])) != kSchemaVersion) {
        *failure = "it did not reach the disk whole: the disk is full or failing";
        return false;
    }
    return true;
}

bool SqliteHive::createFile() {
    std::string failure;
    if (!makeFolders(file_.parent_path(), &failure)) {
        markUnusable(RegStatus::kHiveIoFailed, std::move(failure));
        return false;
    }
    // The new hive is built beside its final name and linked into place in one step, so that
    // nobody, a second lreset included, ever sees a half-made file there.
    fs::path temporary = file_;
    temporary += ".new-" + std::to_string(static_cast<long>(::getpid()));
    removeWithCompanions(temporary);
    if (!buildFile(temporary, &failure)) {
        removeWithCompanions(temporary);
        markUnusable(RegStatus::kHiveIoFailed, "cannot create a settings hive: " + failure);
        return false;
    }
    std::error_code ec;
    fs::create_hard_link(temporary, file_, ec);
    // (symlink_status: a link that leads nowhere is still something not to replace.)
    if (ec && !fs::exists(fs::symlink_status(file_))) {
        // A file system without hard links: a plain rename, which might replace a hive that
        // appeared meanwhile, is still better than no hive at all, so only do it if none did.
        fs::rename(temporary, file_, ec);
    }
    removeWithCompanions(temporary);
    if (ec && !fs::exists(file_)) {
        markUnusable(RegStatus::kHiveIoFailed,
                     "cannot create the settings hive: " + errnoText(ec.value()));
        return false;
    }
    // The hive is whole either way; a name that a power cut loses only means no hive, which the
    // next start makes again.
    std::string ignored;
    syncPath(file_.parent_path().empty() ? fs::path(".") : file_.parent_path(),
             O_RDONLY | O_DIRECTORY, &ignored);
    return true;
}

void SqliteHive::open() {
    // A step that refuses the file marks the hive unusable, which also lets go of whatever the
    // steps before it opened; the steps after it are then not taken.
    const bool usable =
        reachFile() && checkHeader() && connect() && checkContents() && prepareStatements();
    opened_ = identityAt(file_);
    if (!usable) {
        return;
    }
    sqlite3_exec(db_.get(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    // The file is now known to be ours and whole: closing may fold its log into it again.
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

void SqliteHive::followFile() {
    if (identityAt(file_) == opened_) {
        return;
    }
    // Someone deleted or replaced the hive since the last call. Its old file is no longer
    // anybody's settings: let it go and work on whatever is at the path now, as a fresh start
    // would. SQLite leaves the log of a file that moved away at the old name, where it would be
    // taken for the log of the file now there; it is emptied into its own file first.
    if (db_) {
        statements_.clear();
        sqlite3_exec(db_.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    statements_.clear();
    db_.reset();
    dropHandlesAbove(-1);
    ++generation_;
    readOnly_ = false;
    unusableStatus_ = RegStatus::kSuccess;
    unusableReason_.clear();
    open();
}

bool SqliteHive::reachFile() {
    std::error_code ec;
    const auto status = fs::status(file_, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        markUnusable(RegStatus::kHiveIoFailed, "cannot be reached: " + ec.message());
        return false;
    }
    if (!fs::exists(status)) {
        return createFile();
    }
    if (fs::is_directory(status)) {
        markUnusable(RegStatus::kHiveCorrupt, "is a folder, not a settings hive");
        return false;
    }
    // (A socket cannot even be opened to look at; the header check sees the rest.)
    struct stat st {};
    if (::stat(file_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        markUnusable(RegStatus::kHiveCorrupt, "is a socket, not a settings hive");
        return false;
    }
    return true;
}

bool SqliteHive::checkHeader() {
    // Look at the header before SQLite does anything with the file: opening a database
    // read-write may switch its journal, and a file that is not ours must stay as it is. The
    // file is opened without waiting, and its type checked on what was opened: a named pipe
    // or a device at the path must not hang lreset.
    std::array<unsigned char, 100> header{};
    {
        const int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            markUnusable(RegStatus::kHiveIoFailed, "cannot be read: " + errnoText(errno));
            return false;
        }
        const std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* p) {
            ::close(*p);
            delete p;
        });
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            markUnusable(RegStatus::kHiveIoFailed, "cannot be read: " + errnoText(errno));
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            markUnusable(RegStatus::kHiveCorrupt,
                         std::string("is ") + kindOf(st.st_mode) + ", not a settings hive");
            return false;
        }
        std::size_t got = 0;
        while (got < header.size()) {
            const ssize_t n = ::read(fd, header.data() + got, header.size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                markUnusable(RegStatus::kHiveIoFailed, "cannot be read: " + errnoText(errno));
                return false;
            }
            if (n == 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        if (got == 0) {
            markUnusable(RegStatus::kHiveCorrupt, "is empty, not a settings hive");
            return false;
        }
        if (got < header.size() || std::memcmp(header.data(), "SQLite format 3", 16) != 0) {
            markUnusable(RegStatus::kHiveCorrupt, "is not a settings hive (not an SQLite file)");
            return false;
        }
    }
    const auto applicationId = static_cast<std::int32_t>(bigEndian32(&header[68]));
    const auto schemaVersion = static_cast<std::int32_t>(bigEndian32(&header[60]));
    if (applicationId != kApplicationId) {
        markUnusable(RegStatus::kHiveCorrupt,
                     "is another program's SQLite database, not a settings hive");
        return false;
    }
    if (schemaVersion != kSchemaVersion) {
        markUnusable(RegStatus::kHiveCorrupt, unknownLayout(schemaVersion));
        return false;
    }
    return true;
}

bool SqliteHive::connect() {
    // Closing the last connection to a hive folds its write-ahead log into the file. Until the
    // file is known to be ours and whole, a log that was there before must stay a log.
    std::error_code walError;
    const auto logSize = fs::file_size(fs::path(file_.string() + "-wal"), walError);
    const bool hadLog = !walError && logSize > 0;

    // A hive that may not be written (a read-only file, or one on a read-only medium) is opened
    // for reading only. SQLite reads a WAL hive with the help of a shared-memory file beside
    // it; where none is and none can be made, a hive with no log to read is one that nobody
    // can change meanwhile, and SQLite may read it as it stands.
    const bool writable = ::access(file_.c_str(), W_OK) == 0;
    std::string name = file_.string();
    int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (!writable && !hadLog && !fs::exists(fs::path(file_.string() + "-shm"), walError) &&
        ::access(file_.has_parent_path() ? file_.parent_path().c_str() : ".", W_OK) != 0) {
        name = immutableUri(file_);
        flags |= SQLITE_OPEN_URI;
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        markUnusable(statusOf(rc), "cannot be opened: " + plainWords(raw, rc));
        return false;
    }
    if (hadLog) {
        sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
    readOnly_ = !writable || sqlite3_db_readonly(db_.get(), "main") == 1;
    return true;
}

bool SqliteHive::checkContents() {
    try {
        // The statements of a transaction are made now: a rollback must not fail to prepare.
        for (const Sql which : {Sql::kBegin, Sql::kBeginImmediate, Sql::kCommit, Sql::kRollback,
                                Sql::kSavepoint, Sql::kRelease, Sql::kRollbackTo}) {
            statement(which);
        }
        query(Sql::kBegin).run();
    } catch (const SqlFailure& failure) {
        markUnusable(statusOf(failure.code),
                     "cannot be read: " + plainWords(db_.get(), failure.code));
        return false;
    }
    std::optional<Refusal> refusal = loggedVersionRefusal(db_.get());
    if (!refusal) {
        refusal = pageRefusal(db_.get());
    }
    sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
    if (refusal) {
        markUnusable(refusal->status, std::move(refusal->reason));
        return false;
    }
    return true;
}

bool SqliteHive::prepareStatements() {
    try {
        // Every statement is prepared once, now, which also proves the tables are ours: the
        // first reset then pays for none of them.
        for (int i = 0; i < static_cast<int>(Sql::kCount); ++i) {
            statement(static_cast<Sql>(i));
        }
    } catch (const SqlFailure&) {
        markUnusable(RegStatus::kHiveCorrupt,
                     std::string("does not hold the tables of a settings hive: ") +
                         sqlite3_errmsg(db_.get()));
        return false;
    }
    return true;
}

RegStatus SqliteHive::checkGranted(RegAccess granted, RegAccess wanted) const {
    wanted &= kKeyAllAccess;
    if ((wanted & ~(granted | kOwnerRights)) != 0) {
        return RegStatus::kAccessDenied;
    }
    if (readOnly_ && (wanted & kWriteRights) != 0) {
        return RegStatus::kAccessDenied;
    }
    return RegStatus::kSuccess;
}

RegStatus SqliteHive::handleFor(HiveKey key, RegAccess needed, OpenHandle* handle) const {
    if (key == kHkeyCurrentUser) {
        *handle = OpenHandle{kRootId, readOnly_ ? kKeyRead : kKeyAllAccess};
    } else {
        const auto it = handles_.find(key);
        if (it == handles_.end()) {
            return RegStatus::kInvalidHandle;
        }
        *handle = it->second;
    }
    if ((needed & ~handle->access) != 0) {
        return RegStatus::kAccessDenied;
    }
    return RegStatus::kSuccess;
}

HiveKey SqliteHive::newHandle(std::int64_t keyId, RegAccess access) {
    const HiveKey handle = nextHandle_++;
    handles_.emplace(handle, OpenHandle{keyId, access});
    return handle;
}

RegStatus SqliteHive::readyForCall() {
    if (batches_.empty()) {
        // (A batch stays on the file it began on: its changes belong there or nowhere.)
        followFile();
    }
    return db_ ? batchLost_ : unusableStatus_;
}

void SqliteHive::undo(bool savepoint) {
    // A failure to undo leaves nothing more to do here; the statements were prepared when the
    // file was opened, so none can fail to prepare now.
    const auto run = [this](Sql which) {
        sqlite3_step(statement(which));
        sqlite3_reset(statement(which));
    };
    if (savepoint) {
        run(Sql::kRollbackTo);
        run(Sql::kRelease);
    } else {
        run(Sql::kRollback);
    }
}

template <class Body>
RegStatus SqliteHive::transact(bool write, Body&& body) {
    if (const RegStatus ready = readyForCall(); ready != RegStatus::kSuccess) {
        return ready;
    }
    try {
        Transaction transaction(*this, write);
        if (write) {
            ++writes_;
        }
        const RegStatus status = body();
        if (status == RegStatus::kSuccess) {
            transaction.commit();
        }
        return status;
    } catch (const SqlFailure& failure) {
        const RegStatus status = statusOf(failure.code, sqlite3_system_errno(db_.get()));
        if (!batches_.empty() && sqlite3_get_autocommit(db_.get()) != 0) {
            // SQLite rolled the whole transaction back (it does on a full disk, say): nothing
            // of the batch is left, and no later call may act as if it were.
            batchLost_ = status;
        }
        return status;
    }
}

SqliteHive::Stamp SqliteHive::stamp() {
    Query q = query(Sql::kOthersVersion);
    return Stamp{generation_, writes_, q.step() ? q.integer(0) : -1};
}

const std::vector<std::string>& SqliteHive::listing(Listing& cache, std::int64_t keyId, Sql which) {
    const Stamp now = stamp();
    if (cache.keyId != keyId || cache.stamp != now) {
        cache.keyId = kGoneId;
        cache.items.clear();
        Query q = query(which);
        q.bind(1, keyId);
        while (q.step()) {
            cache.items.push_back(q.text(0));
        }
        cache.keyId = keyId;
        cache.stamp = now;
    }
    return cache.items;
}

std::int64_t SqliteHive::nextSequence(std::int64_t keyId) {
    // Our own writes can only leave the largest number in use lower than the one remembered,
    // which keeps the order; only another program's change calls for a fresh look.
    Stamp now = stamp();
    now.writes = 0;
    if (nextSequence_.keyId != keyId || nextSequence_.stamp != now) {
        Query q = query(Sql::kLastSequence);
        q.bind(1, keyId);
        nextSequence_.next = q.step() ? q.integer(0) + 1 : 1;
        nextSequence_.keyId = keyId;
        nextSequence_.stamp = now;
    }
    return nextSequence_.next++;
}

void SqliteHive::dropHandlesAbove(std::int64_t lastId) {
    for (auto& entry : handles_) {
        if (lastId < 0 || entry.second.keyId > lastId) {
            entry.second.keyId = kGoneId;
        }
    }
    subkeyNames_ = {};
    valueNames_ = {};
    nextSequence_ = {};
}

RegStatus SqliteHive::beginBatch() {
    if (const RegStatus ready = readyForCall(); ready != RegStatus::kSuccess) {
        return ready;
    }
    try {
        query(batches_.empty() ? Sql::kBeginImmediate : Sql::kSavepoint).run();
        std::int64_t lastId = 0;
        {
            Query q = query(Sql::kLastKeyId);
            lastId = q.step() ? q.integer(0) : 0;
        }
        batches_.push_back(lastId);
    } catch (const SqlFailure& failure) {
        // A failed begin leaves no transaction or savepoint open.
        if (batches_.empty() && sqlite3_get_autocommit(db_.get()) == 0) {
            undo(false);
        }
        return statusOf(failure.code, sqlite3_system_errno(db_.get()));
    }
    return RegStatus::kSuccess;
}

RegStatus SqliteHive::endBatch(bool commit) {
    if (batches_.empty() || !db_) {
        return RegStatus::kInvalidParameter;
    }
    const std::int64_t lastId = batches_.back();
    batches_.pop_back();
    const bool outermost = batches_.empty();
    const bool lost = batchLost_ != RegStatus::kSuccess;
    RegStatus status = lost ? batchLost_ : RegStatus::kSuccess;
    if (commit && !lost) {
        try {
            query(outermost ? Sql::kCommit : Sql::kRelease).run();
            ++writes_;
            return RegStatus::kSuccess;
        } catch (const SqlFailure& failure) {
            status = statusOf(failure.code, sqlite3_system_errno(db_.get()));
        }
    }
    // Undo: the batch's keys go, and so do the handles on them, since their ids may be given
    // again to other keys.
    // (The savepoint of a batch and of a call share a name; the innermost is the batch's here.)
    if (sqlite3_get_autocommit(db_.get()) == 0) {
        undo(!outermost);
    }
    ++writes_;
    dropHandlesAbove(lastId);
    if (outermost) {
        batchLost_ = RegStatus::kSuccess;
    }
    return commit ? status : RegStatus::kSuccess;
}

// A value from a row of (name, type, data).
HiveValue SqliteHive::valueOf(const Query& row) {
    return HiveValue{row.text(0), static_cast<std::uint32_t>(row.integer(1)), row.blob(2)};
}

std::optional<SqliteHive::KeyRow> SqliteHive::keyRow(std::int64_t id) {
    Query q = query(Sql::kKeyRow);
    q.bind(1, id);
    if (!q.step()) {
        return std::nullopt;
    }
    return KeyRow{id, static_cast<RegAccess>(q.integer(0)), q.integer(1)};
}

std::optional<SqliteHive::KeyRow> SqliteHive::childRow(std::int64_t parent, std::string_view name,
                                                       std::string* stored) {
    Query q = query(Sql::kFindChild);
    q.bind(1, parent).bind(2, std::string_view(foldCase(name)));
    if (!q.step()) {
        return std::nullopt;
    }
    const std::int64_t id = q.integer(0);
    const auto rights = static_cast<RegAccess>(q.integer(1));
    if (stored) {
        *stored = q.text(2);
    }
    return KeyRow{id, rights, 0};
}

RegStatus SqliteHive::walk(std::int64_t from, const std::vector<std::string>& names, KeyRow* found,
                           std::int64_t* parent) {
    auto row = keyRow(from);
    if (!row) {
        return RegStatus::kKeyDeleted;
    }
    std::int64_t above = 0;
    for (const auto& name : names) {
        above = row->id;
        row = childRow(row->id, name);
        if (!row) {
            return RegStatus::kNotFound;
        }
    }
    *found = *row;
    if (parent) {
        *parent = above;
    }
    return RegStatus::kSuccess;
}

RegStatus SqliteHive::resolve(HiveKey parent, std::string_view subKey, OpenHandle* base,
                              std::vector<std::string>* names) const {
    if (auto st = handleFor(parent, 0, base); st != RegStatus::kSuccess) {
        return st;
    }
    return splitKeyPath(subKey, names);
}

RegStatus SqliteHive::openKey(HiveKey parent, std::string_view subKey, RegAccess access,
                              HiveKey* result) {
    if (!result) {
        return RegStatus::kInvalidParameter;
    }
    OpenHandle base{};
    std::vector<std::string> names;
    if (auto st = resolve(parent, subKey, &base, &names); st != RegStatus::kSuccess) {
        return st;
    }
    KeyRow key{};
    const RegStatus status = transact(false, [&] {
        if (auto st = walk(base.keyId, names, &key, nullptr); st != RegStatus::kSuccess) {
            return st;
        }
        return checkGranted(key.rights, access);
    });
    if (status == RegStatus::kSuccess) {
        *result = newHandle(key.id, access);
    }
    return status;
}

RegStatus SqliteHive::createKey(HiveKey parent, std::string_view subKey, RegAccess access,
                                HiveKey* result, bool* created) {
    if (!result) {
        return RegStatus::kInvalidParameter;
    }
    OpenHandle base{};
    std::vector<std::string> names;
    if (auto st = resolve(parent, subKey, &base, &names); st != RegStatus::kSuccess) {
        return st;
    }
    KeyRow key{};
    bool isNew = false;
    const RegStatus status = transact(true, [&]() -> RegStatus {
        auto row = keyRow(base.keyId);
        if (!row) {
            return RegStatus::kKeyDeleted;
        }
        std::optional<std::size_t> depth;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (auto child = childRow(row->id, names[i])) {
                row = child;
                continue;
            }
            // Creating a key is the parent's business: it must let keys be made below it, and
            // a handle on it must have been opened for that.
            if (checkGranted(row->rights, kKeyCreateSubKey) != RegStatus::kSuccess ||
                (row->id == base.keyId && (base.access & kKeyCreateSubKey) == 0)) {
                return RegStatus::kAccessDenied;
            }
            if (!depth) {
                depth = depthOf(row->id);
            }
            if (*depth + (names.size() - i) > kMaxKeyDepth) {
                return RegStatus::kInvalidParameter;
            }
            query(Sql::kInsertKey)
                .bind(1, row->id)
                .bind(2, std::string_view(names[i]))
                .bind(3, std::string_view(foldCase(names[i])))
                .run();
            const std::int64_t id = sqlite3_last_insert_rowid(db_.get());
            query(Sql::kCountSubkey).bind(1, row->id).bind(2, std::int64_t{1}).run();
            row = KeyRow{id, kKeyAllAccess, 0};
            *depth += 1;
            isNew = i + 1 == names.size();
        }
        key = *row;
        return checkGranted(key.rights, access);
    });
    if (status == RegStatus::kSuccess) {
        *result = newHandle(key.id, access);
        if (created) {
            *created = isNew;
        }
    }
    return status;
}

std::size_t SqliteHive::depthOf(std::int64_t id) {
    std::size_t depth = 0;
    while (id != kRootId) {
        Query q = query(Sql::kKeyParent);
        q.bind(1, id);
        if (!q.step() || q.isNull(0)) {
            throw SqlFailure{SQLITE_CORRUPT};
        }
        id = q.integer(0);
        if (++depth > kMaxKeyDepth) {
            throw SqlFailure{SQLITE_CORRUPT};
        }
    }
    return depth;
}

RegStatus SqliteHive::closeKey(HiveKey key) {
    if (key == kHkeyCurrentUser) {
        return RegStatus::kSuccess;
    }
    return handles_.erase(key) == 1 ? RegStatus::kSuccess : RegStatus::kInvalidHandle;
}

RegStatus SqliteHive::queryInfoKey(HiveKey key, HiveKeyInfo* info) {
    OpenHandle handle{};
    if (auto st = handleFor(key, kKeyQueryValue, &handle); st != RegStatus::kSuccess) {
        return st;
    }
    HiveKeyInfo found{};
    const RegStatus status = transact(false, [&] {
        const auto row = keyRow(handle.keyId);
        if (!row) {
            return RegStatus::kKeyDeleted;
        }
        const auto longest = [&](Sql which, std::uint32_t* count) {
            std::uint32_t most = 0;
            Query q = query(which);
            q.bind(1, handle.keyId);
            while (q.step()) {
                ++*count;
                most =
                    std::max(most, static_cast<std::uint32_t>(utf16Length(q.text(0)).value_or(0)));
            }
            return most;
        };
        std::uint32_t subKeys = 0;
        found.maxSubKeyNameLength = longest(Sql::kChildNames, &subKeys);
        found.subKeyCount = subKeys;
        found.maxValueNameLength = longest(Sql::kValueNames, &found.valueCount);
        return RegStatus::kSuccess;
    });
    if (status == RegStatus::kSuccess && info) {
        *info = found;
    }
    return status;
}

RegStatus SqliteHive::enumKey(HiveKey key, std::uint32_t index, std::size_t capacity,
                              std::string* name) {
    OpenHandle handle{};
    if (auto st = handleFor(key, kKeyEnumerateSubKeys, &handle); st != RegStatus::kSuccess) {
        return st;
    }
    std::string found;
    const RegStatus status = transact(false, [&] {
        const auto row = keyRow(handle.keyId);
        if (!row) {
            return RegStatus::kKeyDeleted;
        }
        const std::int64_t count = row->subkeys;
        if (index >= count) {
            return RegStatus::kNoMoreItems;
        }
        // The two ends are looked up directly: walks that delete as they go (the first or the
        // last subkey each time) change the key between calls, which a listing would not
        // survive. Other indices come from one listing of the key.
        if (index == 0 || index == count - 1) {
            Query q = query(index == 0 ? Sql::kFirstChild : Sql::kLastChild);
            q.bind(1, handle.keyId);
            if (!q.step()) {
                return RegStatus::kNoMoreItems;
            }
            found = q.text(0);
            return RegStatus::kSuccess;
        }
        const auto& names = listing(subkeyNames_, handle.keyId, Sql::kChildrenInOrder);
        if (index >= names.size()) {
            return RegStatus::kNoMoreItems;
        }
        found = names[index];
        return RegStatus::kSuccess;
    });
    if (status != RegStatus::kSuccess) {
        return status;
    }
    if (utf16Length(found).value_or(0) + 1 > capacity) {
        return RegStatus::kMoreData;
    }
    if (name) {
        *name = std::move(found);
    }
    return RegStatus::kSuccess;
}

RegStatus SqliteHive::deleteKey(HiveKey parent, std::string_view subKey) {
    OpenHandle base{};
    std::vector<std::string> names;
    if (auto st = resolve(parent, subKey, &base, &names); st != RegStatus::kSuccess) {
        return st;
    }
    return transact(true, [&] {
        KeyRow key{};
        std::int64_t above = 0;
        if (auto st = walk(base.keyId, names, &key, &above); st != RegStatus::kSuccess) {
            return st;
        }
        if (key.id == kRootId) {
            return RegStatus::kAccessDenied;
        }
        if (names.empty()) {
            Query q = query(Sql::kKeyParent);
            q.bind(1, key.id);
            above = q.step() ? q.integer(0) : 0;
        }
        if (checkGranted(key.rights, kDelete) != RegStatus::kSuccess) {
            return RegStatus::kAccessDenied;
        }
        if (keyRow(key.id)->subkeys > 0) {
            return RegStatus::kAccessDenied;
        }
        query(Sql::kDeleteKeyValues).bind(1, key.id).run();
        query(Sql::kDeleteKey).bind(1, key.id).run();
        query(Sql::kCountSubkey).bind(1, above).bind(2, std::int64_t{-1}).run();
        return RegStatus::kSuccess;
    });
}

RegStatus SqliteHive::setValue(HiveKey key, std::string_view name, std::uint32_t type,
                               std::span<const std::uint8_t> data) {
    OpenHandle handle{};
    if (auto st = handleFor(key, kKeySetValue, &handle); st != RegStatus::kSuccess) {
        return st;
    }
    if (auto st = checkValueName(name); st != RegStatus::kSuccess) {
        return st;
    }
    if (readOnly_) {
        return RegStatus::kAccessDenied;
    }
    const std::string fold = foldCase(name);
    return transact(true, [&] {
        if (!keyRow(handle.keyId)) {
            return RegStatus::kKeyDeleted;
        }
        query(Sql::kPutValue)
            .bind(1, handle.keyId)
            .bind(2, std::string_view(fold))
            .bind(3, name)
            .bind(4, std::int64_t{type})
            .bind(5, data)
            .bind(6, nextSequence(handle.keyId))
            .run();
        return RegStatus::kSuccess;
    });
}

template <class Bind>
RegStatus SqliteHive::readValue(const OpenHandle& handle, Sql which, Bind&& bind, RegStatus missing,
                                HiveValue* value) {
    HiveValue found;
    const RegStatus status = transact(false, [&] {
        if (!keyRow(handle.keyId)) {
            return RegStatus::kKeyDeleted;
        }
        Query q = query(which);
        q.bind(1, handle.keyId);
        bind(q);
        if (!q.step()) {
            return missing;
        }
        found = valueOf(q);
        return RegStatus::kSuccess;
    });
    if (status == RegStatus::kSuccess && value) {
        *value = std::move(found);
    }
    return status;
}

RegStatus SqliteHive::queryValue(HiveKey key, std::string_view name, HiveValue* value) {
    OpenHandle handle{};
    if (auto st = handleFor(key, kKeyQueryValue, &handle); st != RegStatus::kSuccess) {
        return st;
    }
    if (auto st = checkValueName(name); st != RegStatus::kSuccess) {
        return st;
    }
    const std::string fold = foldCase(name);
    return readValue(
        handle, Sql::kQueryValue, [&](Query& q) { q.bind(2, std::string_view(fold)); },
        RegStatus::kNotFound, value);
}

RegStatus SqliteHive::enumValue(HiveKey key, std::uint32_t index, HiveValue* value) {
    OpenHandle handle{};
    if (auto st = handleFor(key, kKeyQueryValue, &handle); st != RegStatus::kSuccess) {
        return st;
    }
    HiveValue found;
    const RegStatus status = transact(false, [&] {
        if (!keyRow(handle.keyId)) {
            return RegStatus::kKeyDeleted;
        }
        const auto& folds = listing(valueNames_, handle.keyId, Sql::kValuesInOrder);
        if (index >= folds.size()) {
            return RegStatus::kNoMoreItems;
        }
        Query q = query(Sql::kQueryValue);
        q.bind(1, handle.keyId).bind(2, std::string_view(folds[index]));
        if (!q.step()) {
            return RegStatus::kNoMoreItems;
        }
        found = valueOf(q);
        return RegStatus::kSuccess;
    });
    if (status == RegStatus::kSuccess && value) {
        *value = std::move(found);
    }
    return status;
}

RegStatus SqliteHive::storedKeyName(HiveKey parent, std::string_view name, std::string* stored) {
    OpenHandle handle{};
    if (auto st = handleFor(parent, kKeyEnumerateSubKeys, &handle); st != RegStatus::kSuccess) {
        return st;
    }
    std::vector<std::string> names;
    if (auto st = splitKeyPath(name, &names); st != RegStatus::kSuccess) {
        return st;
    }
    if (names.size() != 1) {
        return RegStatus::kInvalidParameter;
    }
    std::string found;
    const RegStatus status = transact(false, [&] {
        if (!keyRow(handle.keyId)) {
            return RegStatus::kKeyDeleted;
        }
        return childRow(handle.keyId, names.front(), &found) ? RegStatus::kSuccess
                                                             : RegStatus::kNotFound;
    });
    if (status == RegStatus::kSuccess && stored) {
        *stored = std::move(found);
    }
    return status;
}

RegStatus SqliteHive::deleteValue(HiveKey key, std::string_view name) {
    OpenHandle handle{};
    if (auto st = handleFor(key, kKeySetValue, &handle); st != RegStatus::kSuccess) {
        return st;
    }
    if (auto st = checkValueName(name); st != RegStatus::kSuccess) {
        return st;
    }
    const std::string fold = foldCase(name);
    return transact(true, [&] {
        if (!keyRow(handle.keyId)) {
            return RegStatus::kKeyDeleted;
        }
        query(Sql::kDeleteValue).bind(1, handle.keyId).bind(2, std::string_view(fold)).run();
        return sqlite3_changes(db_.get()) > 0 ? RegStatus::kSuccess : RegStatus::kNotFound;
    });
}

RegStatus SqliteHive::setKeyRights(HiveKey key, RegAccess granted) {
    OpenHandle handle{};
    if (auto st = handleFor(key, kReadControl | kWriteDac, &handle); st != RegStatus::kSuccess) {
        return st;
    }
    if (handle.keyId == kRootId || readOnly_) {
        return RegStatus::kAccessDenied;
    }
    return transact(true, [&] {
        if (!keyRow(handle.keyId)) {
            return RegStatus::kKeyDeleted;
        }
        query(Sql::kSetRights)
            .bind(1, handle.keyId)
            .bind(2, std::int64_t{granted & kKeyAllAccess})
            .run();
        return RegStatus::kSuccess;
    });
}

}  // namespace lreset
