// SPDX-License-Identifier: MIT
// SqliteHiveConnection's life on its file: from the path to a connection ready for calls,
// refusing a file that is not ours or whose companions are not its own, following the file when
// it is deleted or replaced, and closing it so that its log goes into it (see SqliteHive.h for
// the rules).
#include "SqliteHiveConnection.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace lreset {
namespace {

namespace fs = std::filesystem;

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

// The connections open in this process. Every one still open when the process exits is closed then,
// however it exits (EXIT calls the runtime's exit): the last connection to a file folds its log
// into it and removes its companions, so that no log outlives the run and is taken later for
// the log of another file put at that name.
//
// Each connection also tells here which file it is open on, for the others: a process cannot
// see its own locks on a file, so it asks itself this way before it looks at other processes'.
class OpenConnections {
  public:
    static OpenConnections& all() {
        // Never destroyed: connections may still close during the exit's clean-up.
        static OpenConnections* const connections = new OpenConnections;
        return *connections;
    }
    void add(SqliteHiveConnection* connection, void (*closeAll)()) {
        const std::lock_guard lock(mutex_);
        if (!closeAtExitSet_) {
            std::atexit(closeAll);
            closeAtExitSet_ = true;
        }
        entries_.push_back(Entry{connection, {}, {}});
    }
    void remove(const SqliteHiveConnection* connection) {
        const std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) { return e.connection == connection; });
    }
    // `connection` is open on `file` through `path` now, or (an empty path) on none.
    void publish(const SqliteHiveConnection* connection, const fs::path& path,
                 const hivefile::FileIdentity& file) {
        const std::lock_guard lock(mutex_);
        for (Entry& e : entries_) {
            if (e.connection == connection) {
                e.path = path;
                e.file = file;
            }
        }
    }
    // The file that a connection other than `self` is open on through `path`, if one is.
    std::optional<hivefile::FileIdentity> connectedThrough(const SqliteHiveConnection* self,
                                                           const fs::path& path) {
        const std::lock_guard lock(mutex_);
        for (const Entry& e : entries_) {
            if (e.connection != self && !e.path.empty() && e.path == path) {
                return e.file;
            }
        }
        return std::nullopt;
    }
    std::vector<SqliteHiveConnection*> connections() {
        const std::lock_guard lock(mutex_);
        std::vector<SqliteHiveConnection*> all;
        for (const Entry& e : entries_) {
            all.push_back(e.connection);
        }
        return all;
    }

  private:
    struct Entry {
        SqliteHiveConnection* connection;
        fs::path path;
        hivefile::FileIdentity file;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
    bool closeAtExitSet_ = false;
};

}  // namespace

// --- Opening ---

SqliteHiveConnection::SqliteHiveConnection(std::filesystem::path file, IfMissing ifMissing,
                                           const HiveLayout& layout)
    : file_(std::move(file)),
      real_(hivefile::resolvedPath(file_)),
      ifMissing_(ifMissing),
      layout_(layout) {
    OpenConnections::all().add(this, [] {
        for (SqliteHiveConnection* connection : OpenConnections::all().connections()) {
            connection->batches_.clear();
            connection->closeConnection();
        }
    });
    startBusyClock();
    open();
}

// The connection is closed here rather than by the members' own ends, so that a file that went
// away still gets its log.
SqliteHiveConnection::~SqliteHiveConnection() {
    OpenConnections::all().remove(this);
    closeConnection();
}

bool SqliteHiveConnection::pathOpenElsewhereHere() const {
    return OpenConnections::all().connectedThrough(this, real_).has_value();
}

void SqliteHiveConnection::release() {
    lockedOthers_ = -1;
    statements_.clear();
    db_.reset();
    OpenConnections::all().publish(this, {}, {});
}

void SqliteHiveConnection::closeConnection() {
    if (!db_) {
        statements_.clear();
        return;
    }
    // SQLite does not fold a log into a file that was deleted or moved away, and leaves it at
    // the old name, where it would be taken for the log of the next file there.
    // (A file that went while it was being opened was never seen at all.)
    const bool moved = !opened_.exists || !hivefile::identityAt(real_).sameFile(opened_);
    if (moved) {
        sqlite3_exec(db_.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    release();
    if (moved && !pathOpenElsewhereHere() &&
        hivefile::companionUse(real_) == hivefile::CompanionUse::kUnused) {
        hivefile::removeCompanions(real_);
    }
}

void SqliteHiveConnection::markUnusable(RegStatus status, std::string reason) {
    release();
    unusableStatus_ = status;
    unusableReason_ = file_.string() + ": " + std::move(reason);
}

bool SqliteHiveConnection::accepted(std::optional<hivefile::Refusal> refusal) {
    if (refusal) {
        markUnusable(refusal->status, std::move(refusal->reason));
        return false;
    }
    return true;
}

void SqliteHiveConnection::open() {
    // A step that refuses the file marks the connection unusable, which also lets go of whatever
    // the steps before it opened; the steps after it are then not taken. The file is created where
    // there is none, and its header looked at before SQLite touches it.
    bool usable =
        settleCompanions() &&
        accepted(hivefile::reachOrCreate(real_, ifMissing_ == IfMissing::kCreate, layout_)) &&
        accepted(hivefile::headerRefusal(real_, layout_));
    // Taken before SQLite opens the file: should it be replaced in between, the next call sees
    // a file other than this one and opens it afresh, rather than take the new one for ours.
    opened_ = hivefile::identityAt(real_);
    usable = usable && connect() && checkContents() && upgradeLayout() && prepareStatements();
    if (!usable) {
        return;
    }
    sqlite3_exec(db_.get(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    // SQLite's own 2 MiB of cache made a walk of a large hive read most pages from the file
    // again and again; pages are cached as they are read, up to this much. (Not a memory map: a
    // file copied over while mapped would end the program with SIGBUS.)
    sqlite3_exec(db_.get(), "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    // The file is now known to be ours and whole: closing may fold its log into it again.
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    OpenConnections::all().publish(this, real_, opened_);
}

std::int64_t SqliteHiveConnection::othersVersion() {
    try {
        Query q = query(Sql::kOthersVersion);
        return q.step() ? q.integer(0) : -1;
    } catch (const SqlFailure&) {
        return -1;
    }
}

bool SqliteHiveConnection::settleCompanions() {
    using hivefile::CompanionUse;
    const hivefile::FileIdentity here = hivefile::identityAt(real_);
    // Our own locks are invisible to the look at other processes' locks, and the look would
    // even drop them (closing any descriptor of a file lets go of the process's locks on it):
    // another connection of this process to the same file answers for itself.
    afterCrash_ = false;
    CompanionUse use = CompanionUse::kNone;
    if (const auto ours = OpenConnections::all().connectedThrough(this, real_)) {
        use = ours->sameFile(here) ? CompanionUse::kThisFile : CompanionUse::kAnotherFile;
    } else {
        // A program that is opening or closing this very file holds the shared memory's lock
        // for a moment without the file's, which looks like another file's use: only a look
        // that stays so for the busy wait is believed.
        use = hivefile::companionUse(real_);
        for (int attempt = 0;
             use == CompanionUse::kAnotherFile && waitWhileBusy(this, attempt) != 0; ++attempt) {
            use = hivefile::companionUse(real_);
        }
    }
    if (use == CompanionUse::kAnotherFile) {
        markUnusable(RegStatus::kBusy,
                     here.exists
                         ? "is not the file that another program still has open under this name "
                           "(that one was deleted, moved or replaced while in use): close that "
                           "program, then try again"
                         : "cannot be made yet: the hive that was here was deleted while another "
                           "program still has it open; close that program, then try again");
        return false;
    }
    if (use != CompanionUse::kUnused) {
        return true;
    }
    if (!here.exists && ifMissing_ == IfMissing::kCreate) {
        // The log of a file that is gone must not be applied to the new one; it is kept aside,
        // since it may hold the last changes of that file wherever it went.
        hivefile::setLeftLogAside(real_);
    } else if (here.exists && hivefile::changesLeftInLog(real_)) {
        // A program stopped before it folded its log in: SQLite applies it, and every page is
        // read before anything is written, as after any crash.
        afterCrash_ = true;
    }
    return true;
}

void SqliteHiveConnection::closeIfIdle() {
    if (!closeWhenIdle_ || !db_ || holds_ > 0 || !batches_.empty() || operations_ > 0) {
        return;
    }
    // As the last connection, SQLite folds the log into the file and removes it.
    closeConnection();
    idleClosed_ = true;
}

void SqliteHiveConnection::followFile() {
    if (idleClosed_) {
        idleClosed_ = false;
        ++generation_;
        readOnly_ = false;
        open();
        return;
    }
    // Only a file deleted, moved away or renamed over is another file: what SQLite and other
    // programs write in place is the hive's own life, and no time or size of the file says
    // otherwise.
    const hivefile::FileIdentity now = hivefile::identityAt(real_);
    if (now == opened_ && (db_ || unusableStatus_ != RegStatus::kBusy)) {
        return;
    }
    // Whatever is at the path now is the user's settings: work on it, as a fresh start would.
    ++generation_;
    readOnly_ = false;
    unusableStatus_ = RegStatus::kSuccess;
    unusableReason_.clear();
    closeConnection();
    open();
}

bool SqliteHiveConnection::connect() {
    // Closing the last connection to a hive folds its write-ahead log into the file. Until the
    // file is known to be ours and whole, a log that was there before must stay a log.
    std::error_code walError;
    const auto logSize = fs::file_size(fs::path(real_.string() + "-wal"), walError);
    const bool hadLog = !walError && logSize > 0;

    // A hive that may not be written (a read-only file, or one on a read-only medium) is opened
    // for reading only. SQLite reads a WAL hive with the help of a shared-memory file beside
    // it; where none is and none can be made, a hive with no log to read is one that nobody
    // can change meanwhile, and SQLite may read it as it stands.
    const bool writable = ::access(real_.c_str(), W_OK) == 0;
    std::string name = real_.string();
    int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (!writable && !hadLog && !fs::exists(fs::path(real_.string() + "-shm"), walError) &&
        ::access(real_.has_parent_path() ? real_.parent_path().c_str() : ".", W_OK) != 0) {
        name = immutableUri(real_);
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
    sqlite3_busy_handler(db_.get(), &SqliteHiveConnection::waitWhileBusy, this);
    sqlite3_progress_handler(
        db_.get(), 1000,
        [](void* connection) -> int {
            const auto* self = static_cast<const SqliteHiveConnection*>(connection);
            return self->stopAsked() && !self->undoing_ ? 1 : 0;
        },
        this);
    readOnly_ = !writable || sqlite3_db_readonly(db_.get(), "main") == 1;
    return true;
}

bool SqliteHiveConnection::checkContents() {
    // One read sees the log and the pages alike.
    if (const int rc = sqlite3_exec(db_.get(), "BEGIN", nullptr, nullptr, nullptr);
        rc != SQLITE_OK) {
        markUnusable(statusOf(rc), "cannot be read: " + plainWords(db_.get(), rc));
        return false;
    }
    // The checks that cost the same at any size are enough for a file closed as it should be;
    // one found after a crash gets every page read.
    std::optional<hivefile::Refusal> refusal = hivefile::contentRefusal(
        db_.get(), real_, afterCrash_ ? hivefile::Check::kWhole : hivefile::Check::kShape, layout_);
    sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
    return accepted(std::move(refusal));
}

bool SqliteHiveConnection::upgradeLayout() {
    const auto fileVersion = pragmaValue(db_.get(), "user_version");
    if (fileVersion && *fileVersion >= layout_.version()) {
        return true;
    }
    const std::string older = "has the layout of an older lreset (version " +
                              std::to_string(fileVersion.value_or(0)) + ")";
    if (readOnly_) {
        markUnusable(RegStatus::kAccessDenied,
                     older + " and cannot be brought up to this one's: it may not be written");
        return false;
    }
    // Under the write lock the version is read again: another program may have upgraded the
    // file in between. Every step and the new version go in one transaction, so the file is
    // either as it was or wholly of the new layout.
    std::string failure;
    int rc = sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        const std::int64_t from = pragmaValue(db_.get(), "user_version").value_or(1);
        for (const LayoutStep& step : layout_.steps) {
            if (rc == SQLITE_OK && step.from >= from) {
                rc = sqlite3_exec(db_.get(), step.sql, nullptr, nullptr, nullptr);
            }
        }
        if (rc == SQLITE_OK) {
            const std::string version =
                "PRAGMA user_version = " + std::to_string(layout_.version());
            rc = sqlite3_exec(db_.get(), version.c_str(), nullptr, nullptr, nullptr);
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            failure = plainWords(db_.get(), rc);
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    } else {
        failure = plainWords(db_.get(), rc);
    }
    if (rc != SQLITE_OK) {
        markUnusable(statusOf(rc),
                     older + " and could not be brought up to this one's: " + failure);
        return false;
    }
    return true;
}

RegStatus SqliteHiveConnection::verify() {
    if (!batches_.empty()) {
        return RegStatus::kInvalidParameter;
    }
    if (const RegStatus ready = readyForCall(); ready != RegStatus::kSuccess) {
        return ready;
    }
    std::optional<hivefile::Refusal> refusal;
    try {
        if (verified_ && *verified_ == stamp()) {
            return RegStatus::kSuccess;
        }
        query(Sql::kBegin).run();
        refusal = hivefile::contentRefusal(db_.get(), real_, hivefile::Check::kWhole, layout_);
        verified_ = stamp();
        query(Sql::kCommit).run();
    } catch (const SqlFailure& failure) {
        if (sqlite3_get_autocommit(db_.get()) == 0) {
            undo(false);
        }
        refusal = hivefile::Refusal{failureStatus(failure),
                                    "cannot be read: " + plainWords(db_.get(), failure.code)};
    }
    if (!accepted(std::move(refusal))) {
        verified_.reset();
        return unusableStatus_;
    }
    closeIfIdle();
    return RegStatus::kSuccess;
}

bool SqliteHiveConnection::removeIfEmpty() {
    if (!batches_.empty() || readyForCall() != RegStatus::kSuccess) {
        return false;
    }
    bool removed = false;
    try {
        // The write lock keeps every other program from adding to the file while it goes.
        query(Sql::kBeginImmediate).run();
        int rc = SQLITE_OK;
        const SqliteStatementPtr emptiness = prepareStatement(
            db_.get(),
            "SELECT (SELECT count(*) FROM keys) = 1 AND NOT EXISTS (SELECT 1 FROM key_values)",
            &rc);
        const bool empty = rc == SQLITE_OK && sqlite3_step(emptiness.get()) == SQLITE_ROW &&
                           sqlite3_column_int(emptiness.get(), 0) == 1;
        if (empty && !pathOpenElsewhereHere() && !hivefile::openInOtherProcesses(real_)) {
            removed = ::unlink(real_.c_str()) == 0;
        }
        query(Sql::kRollback).run();
    } catch (const SqlFailure&) {
        if (sqlite3_get_autocommit(db_.get()) == 0) {
            undo(false);
        }
    }
    // The file went away under the connection: closing removes the companions it leaves.
    closeConnection();
    idleClosed_ = true;
    return removed;
}

bool SqliteHiveConnection::prepareStatements() {
    // Every statement is prepared once, now, which also proves the tables are ours: the first
    // reset then pays for none of them, and a rollback cannot fail to prepare.
    std::string failure;
    if (!statements_.prepare(db_.get(), &failure)) {
        markUnusable(RegStatus::kHiveCorrupt,
                     "does not hold the tables of a settings hive: " + failure);
        return false;
    }
    return true;
}

}  // namespace lreset
