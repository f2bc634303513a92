// SPDX-License-Identifier: MIT
// SqliteHive: the hive as an SQLite file.
//
// Layout (user_version 1): one row per key in `keys` (the root has id 1 and no parent), one row
// per value in `key_values`, clustered by key so that writing a value touches one page; `seq`
// keeps the order in which a key's values were created (it only grows, gaps are allowed). Every
// name is stored as first written and, beside it, in its folded form, which carries the uniqueness
// and the sort order. A deleted key's id is not given to another key (AUTOINCREMENT), so a handle
// whose row has gone knows its key was deleted. An undone change is the exception: its rollback
// takes back SQLite's count of ids too, and the ids of the keys it made go to the next new keys.
// A call that is undone has handed out no handle; the handles opened in an undone batch on the
// keys it made go with it (dropHandlesAbove). Each key counts its subkeys, so that enumerating
// from either end costs the same whatever the key holds.
//
// This file, in order:
//   - opening: from the path to a connection ready for calls, refusing a file that is not ours,
//     and following the file when it is deleted or replaced;
//   - calls and batches: whether a call may go ahead, its transaction or savepoint, undoing;
//   - the listing caches and the creation numbers of values, kept until the hive changes;
//   - handles and the tree walk: rights, key rows, walking a path of names;
//   - the fourteen calls of Hive.
// SqliteHiveFile.cpp holds the file apart from the connection (making a new hive, what is at
// the path, the refusals of its header and contents); SqliteStatements.cpp the SQL, its
// prepared statements and SQLite's result codes in the hive's terms.
#include "SqliteHive.h"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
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

// The hives open in this process. Every one still open when the process exits is closed then,
// however it exits (EXIT calls the runtime's exit): the last connection to a file folds its log
// into it and removes its companions, so that no log outlives the run and is taken later for
// the log of another file put at that name.
//
// Each hive also tells here which file it has a connection to, for the others: a process cannot
// see its own locks on a file, so it asks itself this way before it looks at other processes'.
class OpenHives {
  public:
    static OpenHives& all() {
        // Never destroyed: hives may still close during the exit's clean-up.
        static OpenHives* const hives = new OpenHives;
        return *hives;
    }
    void add(SqliteHive* hive, void (*closeAll)()) {
        const std::lock_guard lock(mutex_);
        if (!closeAtExitSet_) {
            std::atexit(closeAll);
            closeAtExitSet_ = true;
        }
        entries_.push_back(Entry{hive, {}, {}});
    }
    void remove(const SqliteHive* hive) {
        const std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) { return e.hive == hive; });
    }
    // `hive` has a connection to `file` at `path` now, or (an empty path) none.
    void publish(const SqliteHive* hive, const fs::path& path, const hivefile::FileIdentity& file) {
        const std::lock_guard lock(mutex_);
        for (Entry& e : entries_) {
            if (e.hive == hive) {
                e.path = path;
                e.file = file;
            }
        }
    }
    // The file that another hive than `self` has a connection to through `path`, if one has.
    std::optional<hivefile::FileIdentity> connectedThrough(const SqliteHive* self,
                                                           const fs::path& path) {
        const std::lock_guard lock(mutex_);
        for (const Entry& e : entries_) {
            if (e.hive != self && !e.path.empty() && e.path == path) {
                return e.file;
            }
        }
        return std::nullopt;
    }
    std::vector<SqliteHive*> hives() {
        const std::lock_guard lock(mutex_);
        std::vector<SqliteHive*> all;
        for (const Entry& e : entries_) {
            all.push_back(e.hive);
        }
        return all;
    }

  private:
    struct Entry {
        SqliteHive* hive;
        fs::path path;
        hivefile::FileIdentity file;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
    bool closeAtExitSet_ = false;
};

}  // namespace

// --- Opening ---

SqliteHive::SqliteHive(std::filesystem::path file, IfMissing ifMissing)
    : file_(std::move(file)), real_(hivefile::resolvedPath(file_)), ifMissing_(ifMissing) {
    OpenHives::all().add(this, [] {
        for (SqliteHive* hive : OpenHives::all().hives()) {
            hive->batches_.clear();
            hive->closeConnection();
        }
    });
    startBusyClock();
    open();
}

// The connection is closed here rather than by the members' own ends, so that a file that went
// away still gets its log.
SqliteHive::~SqliteHive() {
    OpenHives::all().remove(this);
    closeConnection();
}

bool SqliteHive::pathOpenElsewhereHere() const {
    return OpenHives::all().connectedThrough(this, real_).has_value();
}

void SqliteHive::closeConnection() {
    statements_.clear();
    if (!db_) {
        return;
    }
    // SQLite does not fold a log into a file that was deleted or moved away, and leaves it at
    // the old name, where it would be taken for the log of the next file there.
    const bool moved = !hivefile::identityAt(real_).sameFile(opened_);
    if (moved) {
        sqlite3_exec(db_.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    db_.reset();
    OpenHives::all().publish(this, {}, {});
    if (moved && !pathOpenElsewhereHere() &&
        hivefile::companionUse(real_) == hivefile::CompanionUse::kUnused) {
        hivefile::removeCompanions(real_);
    }
}

void SqliteHive::markUnusable(RegStatus status, std::string reason) {
    statements_.clear();
    db_.reset();
    OpenHives::all().publish(this, {}, {});
    unusableStatus_ = status;
    unusableReason_ = file_.string() + ": " + std::move(reason);
}

bool SqliteHive::accepted(std::optional<hivefile::Refusal> refusal) {
    if (refusal) {
        markUnusable(refusal->status, std::move(refusal->reason));
        return false;
    }
    return true;
}

void SqliteHive::open() {
    // A step that refuses the file marks the hive unusable, which also lets go of whatever the
    // steps before it opened; the steps after it are then not taken. The file is created where
    // there is none, and its header looked at before SQLite touches it.
    const bool usable = companionsFree() &&
                        accepted(hivefile::reach(real_, ifMissing_ == IfMissing::kCreate)) &&
                        accepted(hivefile::headerRefusal(real_)) && connect() && checkContents() &&
                        prepareStatements();
    opened_ = hivefile::identityAt(real_);
    if (!usable) {
        return;
    }
    sqlite3_exec(db_.get(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    // The file is now known to be ours and whole: closing may fold its log into it again.
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    noteFileState();
    OpenHives::all().publish(this, real_, opened_);
}

void SqliteHive::noteFileState() {
    const hivefile::FileIdentity now = hivefile::identityAt(real_);
    if (opened_.exists && !now.sameFile(opened_)) {
        // Not our file any more (deleted or replaced under an open batch, say): the next call
        // finds it out.
        return;
    }
    opened_ = now;
    try {
        Query q = query(Sql::kOthersVersion);
        openedOthers_ = q.step() ? q.integer(0) : -1;
    } catch (const SqlFailure&) {
        openedOthers_ = -1;
    }
}

bool SqliteHive::companionsFree() {
    using hivefile::CompanionUse;
    const hivefile::FileIdentity here = hivefile::identityAt(real_);
    // Our own locks are invisible to the look at other processes' locks, and the look would
    // even drop them (closing any descriptor of a file lets go of the process's locks on it):
    // another hive of this process on the same file answers for itself.
    afterCrash_ = false;
    CompanionUse use = CompanionUse::kNone;
    if (const auto ours = OpenHives::all().connectedThrough(this, real_)) {
        use = ours->sameFile(here) ? CompanionUse::kThisFile : CompanionUse::kAnotherFile;
    } else {
        use = hivefile::companionUse(real_);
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
    const bool mayClear = ifMissing_ == IfMissing::kCreate;
    if (use == CompanionUse::kUnused && !here.exists && mayClear) {
        // The log of a file that is gone can only damage the new one.
        hivefile::removeCompanions(real_);
    } else if (use == CompanionUse::kUnused && here.exists) {
        switch (hivefile::leftLogOf(real_)) {
            case hivefile::LeftLog::kForeign: {
                const std::string log = real_.filename().string() + "-wal";
                markUnusable(RegStatus::kHiveCorrupt,
                             "has beside it a write-ahead log (" + log +
                                 ") that is older than the file itself: a program was stopped "
                                 "before it could fold the log into the file that was here "
                                 "then. If you put this file here yourself, that log belongs to "
                                 "the file it replaced: delete " +
                                 log + " and " + real_.filename().string() +
                                 "-shm to use this file as it is");
                return false;
            }
            case hivefile::LeftLog::kSpent:
                if (mayClear) {
                    hivefile::removeCompanions(real_);
                }
                break;
            case hivefile::LeftLog::kOwn:
                afterCrash_ = true;
                break;
            default:
                break;
        }
    }
    return true;
}

void SqliteHive::closeIfIdle() {
    if (!closeWhenIdle_ || !db_ || !handles_.empty() || !batches_.empty() || operations_ > 0) {
        return;
    }
    // As the last connection, SQLite folds the log into the file and removes it.
    closeConnection();
    dropHandlesAbove(-1);
    idleClosed_ = true;
}

void SqliteHive::followFile() {
    if (idleClosed_) {
        idleClosed_ = false;
        ++generation_;
        readOnly_ = false;
        open();
        return;
    }
    const hivefile::FileIdentity now = hivefile::identityAt(real_);
    if (now == opened_ && (db_ || unusableStatus_ != RegStatus::kBusy)) {
        return;
    }
    bool replacedInPlace = false;
    if (db_ && now.sameFile(opened_)) {
        // Written to since our last look. Only SQLite writes a hive in place, to fold in a log
        // after another program's commit; anything else (`cp` over it) replaced its content,
        // which our cache and our log no longer describe.
        Query q = query(Sql::kOthersVersion);
        if (q.step() && q.integer(0) != openedOthers_) {
            opened_ = now;
            openedOthers_ = q.integer(0);
            return;
        }
        replacedInPlace = true;
    }
    // Whatever is at the path now is the user's settings: work on it, as a fresh start would.
    dropHandlesAbove(-1);
    ++generation_;
    readOnly_ = false;
    unusableStatus_ = RegStatus::kSuccess;
    unusableReason_.clear();
    if (letGo(replacedInPlace)) {
        open();
    }
}

bool SqliteHive::letGo(bool replacedInPlace) {
    if (!replacedInPlace) {
        closeConnection();
        return true;
    }
    // Closing must neither fold our log into the new content nor remove what others use.
    statements_.clear();
    if (db_) {
        sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    db_.reset();
    OpenHives::all().publish(this, {}, {});
    if (pathOpenElsewhereHere() ||
        hivefile::companionUse(real_) == hivefile::CompanionUse::kThisFile) {
        markUnusable(RegStatus::kBusy,
                     "was replaced while another program had it open: close that program, then "
                     "try again");
        return false;
    }
    hivefile::removeCompanions(real_);
    return true;
}

bool SqliteHive::connect() {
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
    sqlite3_busy_handler(db_.get(), &SqliteHive::waitWhileBusy, this);
    sqlite3_progress_handler(
        db_.get(), 1000,
        [](void* hive) -> int {
            const auto* self = static_cast<const SqliteHive*>(hive);
            return self->stopAsked() && !self->undoing_ ? 1 : 0;
        },
        this);
    readOnly_ = !writable || sqlite3_db_readonly(db_.get(), "main") == 1;
    return true;
}

bool SqliteHive::checkContents() {
    // One read sees the log and the pages alike.
    if (const int rc = sqlite3_exec(db_.get(), "BEGIN", nullptr, nullptr, nullptr);
        rc != SQLITE_OK) {
        markUnusable(statusOf(rc), "cannot be read: " + plainWords(db_.get(), rc));
        return false;
    }
    // The checks that cost the same at any size are enough for a file closed as it should be;
    // one found after a crash gets every page read.
    std::optional<hivefile::Refusal> refusal = hivefile::contentRefusal(
        db_.get(), real_, afterCrash_ ? hivefile::Check::kWhole : hivefile::Check::kShape);
    sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
    return accepted(std::move(refusal));
}

std::string SqliteHive::checkWhole() {
    if (const RegStatus ready = readyForCall(); ready != RegStatus::kSuccess) {
        return unusableReason_.empty() ? describe(ready) : unusableReason_;
    }
    std::optional<hivefile::Refusal> refusal;
    if (const int rc = sqlite3_exec(db_.get(), "BEGIN", nullptr, nullptr, nullptr);
        rc != SQLITE_OK) {
        refusal = hivefile::Refusal{statusOf(rc), "cannot be read: " + plainWords(db_.get(), rc)};
    } else {
        refusal = hivefile::contentRefusal(db_.get(), real_, hivefile::Check::kWhole);
        sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
    }
    return refusal ? file_.string() + ": " + refusal->reason : std::string();
}

bool SqliteHive::prepareStatements() {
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

// --- Calls and batches ---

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

SqliteHive::Query SqliteHive::query(Sql which) {
    return statements_.query(which);
}

void SqliteHive::startBusyClock() {
    if (operations_ == 0 && batches_.empty()) {
        busyDeadline_ =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    }
}

int SqliteHive::waitWhileBusy(void* hive, int attempt) {
    // SQLite's own busy timeout counts per call; this one counts to the deadline of the call or
    // of the operation around it, so that a reset of many calls waits once, not once per call.
    static constexpr int kStepsMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const auto* self = static_cast<const SqliteHive*>(hive);
    const auto deadline = self->busyDeadline_;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || self->stopAsked()) {
        return 0;
    }
    const int step = attempt < static_cast<int>(std::size(kStepsMs)) ? kStepsMs[attempt] : 100;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        std::chrono::milliseconds(step), deadline - now));
    return 1;
}

bool SqliteHive::inReadBatch() const {
    return std::any_of(batches_.begin(), batches_.end(), [](const Batch& b) { return b.readOnly; });
}

void SqliteHive::beginOperation() {
    if (operations_++ == 0) {
        startBusyClock();
    }
}

void SqliteHive::endOperation() {
    if (operations_ > 0) {
        --operations_;
    }
    closeIfIdle();
}

RegStatus SqliteHive::readyForCall() {
    if (stopAsked()) {
        return RegStatus::kCancelled;
    }
    startBusyClock();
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
        undoing_ = true;
        try {
            query(which).run();
        } catch (const SqlFailure&) {
        }
        undoing_ = false;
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
    if (write && inReadBatch()) {
        return RegStatus::kAccessDenied;
    }
    try {
        Transaction transaction(*this, write);
        if (write) {
            ++writes_;
        }
        const RegStatus status = body();
        if (status == RegStatus::kSuccess) {
            transaction.commit();
            if (write && batches_.empty()) {
                // The commit may have folded the log into the file.
                noteFileState();
            }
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

RegStatus SqliteHive::beginBatch() {
    if (const RegStatus ready = readyForCall(); ready != RegStatus::kSuccess) {
        return ready;
    }
    if (inReadBatch()) {
        return RegStatus::kAccessDenied;
    }
    try {
        query(batches_.empty() ? Sql::kBeginImmediate : Sql::kSavepoint).run();
        std::int64_t lastId = 0;
        {
            Query q = query(Sql::kLastKeyId);
            lastId = q.step() ? q.integer(0) : 0;
        }
        batches_.push_back(Batch{lastId, false});
    } catch (const SqlFailure& failure) {
        // A failed begin leaves no transaction or savepoint open.
        if (batches_.empty() && sqlite3_get_autocommit(db_.get()) == 0) {
            undo(false);
        }
        return statusOf(failure.code, sqlite3_system_errno(db_.get()));
    }
    return RegStatus::kSuccess;
}

RegStatus SqliteHive::beginReadBatch() {
    if (const RegStatus ready = readyForCall(); ready != RegStatus::kSuccess) {
        return ready;
    }
    if (!batches_.empty()) {
        // Inside another batch the reads already see one state of the hive.
        batches_.push_back(Batch{batches_.back().lastId, true});
        return RegStatus::kSuccess;
    }
    try {
        query(Sql::kBegin).run();
        // SQLite takes its snapshot at the first read, not at BEGIN: read now.
        Query q = query(Sql::kLastKeyId);
        const std::int64_t lastId = q.step() ? q.integer(0) : 0;
        batches_.push_back(Batch{lastId, true});
    } catch (const SqlFailure& failure) {
        if (sqlite3_get_autocommit(db_.get()) == 0) {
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
    const Batch batch = batches_.back();
    batches_.pop_back();
    const bool outermost = batches_.empty();
    if (batch.readOnly) {
        // Nothing to keep or undo: the end of the outermost one ends its snapshot.
        if (outermost && sqlite3_get_autocommit(db_.get()) == 0) {
            undo(false);
        }
        if (outermost) {
            closeIfIdle();
        }
        return RegStatus::kSuccess;
    }
    const bool lost = batchLost_ != RegStatus::kSuccess;
    RegStatus status = lost ? batchLost_ : RegStatus::kSuccess;
    if (commit && !lost) {
        try {
            query(outermost ? Sql::kCommit : Sql::kRelease).run();
            ++writes_;
            if (outermost) {
                noteFileState();
                closeIfIdle();
            }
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
    dropHandlesAbove(batch.lastId);
    if (outermost) {
        batchLost_ = RegStatus::kSuccess;
        closeIfIdle();
    }
    return commit ? status : RegStatus::kSuccess;
}

// --- Listing caches ---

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

// --- Handles and the tree walk ---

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
std::int64_t SqliteHive::insertKey(std::int64_t parent, const std::string& name) {
    query(Sql::kInsertKey)
        .bind(1, parent)
        .bind(2, std::string_view(name))
        .bind(3, std::string_view(foldCase(name)))
        .run();
    const std::int64_t id = sqlite3_last_insert_rowid(db_.get());
    query(Sql::kCountSubkey).bind(1, parent).bind(2, std::int64_t{1}).run();
    return id;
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

// --- The calls of Hive ---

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
    // A key that is there is opened as openKey opens it, without the write lock: only a key
    // that must be made waits for another program's writing (Lyrano's, or a long import).
    if (const RegStatus st = openKey(parent, subKey, access, result); st != RegStatus::kNotFound) {
        if (st == RegStatus::kSuccess && created) {
            *created = false;
        }
        return st;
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
            row = KeyRow{insertKey(row->id, names[i]), kKeyAllAccess, 0};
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

RegStatus SqliteHive::closeKey(HiveKey key) {
    if (key == kHkeyCurrentUser) {
        return RegStatus::kSuccess;
    }
    if (handles_.erase(key) != 1) {
        return RegStatus::kInvalidHandle;
    }
    closeIfIdle();
    return RegStatus::kSuccess;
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
