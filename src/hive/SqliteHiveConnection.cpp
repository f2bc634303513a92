// SPDX-License-Identifier: MIT
// SqliteHiveConnection's calls and batches: whether a call may go ahead, its transaction or
// savepoint, the busy wait, undoing. SqliteHiveOpening.cpp holds the connection's life on its
// file.
#include "SqliteHiveConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace lreset {

// One call's transaction: begun on construction, rolled back unless committed. Inside a batch it
// is a savepoint of the batch's transaction, for a call that writes with several statements:
// reads need none, and one statement that fails undoes itself (or SQLite gives up the whole
// transaction, which the batch then reports).
class SqliteHiveConnection::Transaction {
  public:
    Transaction(SqliteHiveConnection& connection, Writes writes)
        : connection_(connection),
          inBatch_(connection.inBatch()),
          locked_(!inBatch_ && writes != Writes::kNone) {
        if (!inBatch_) {
            connection_.query(locked_ ? Sql::kBeginImmediate : Sql::kBegin).run();
            open_ = true;
            if (locked_) {
                connection_.lockedOthers_ = connection_.othersVersion();
            }
        } else if (writes == Writes::kSeveral) {
            connection_.query(Sql::kSavepoint).run();
            open_ = true;
        }
    }
    ~Transaction() {
        if (open_) {
            connection_.undo(inBatch_);
        }
        if (locked_) {
            connection_.lockedOthers_ = -1;
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit() {
        if (open_) {
            connection_.query(inBatch_ ? Sql::kRelease : Sql::kCommit).run();
            open_ = false;
        }
    }

  private:
    SqliteHiveConnection& connection_;
    bool inBatch_;
    // Whether this transaction holds the write lock of its own.
    bool locked_;
    bool open_ = false;
};

SqliteHiveConnection::Query SqliteHiveConnection::query(Sql which) {
    return statements_.query(which);
}

RegStatus SqliteHiveConnection::failureStatus(const SqlFailure& failure) const {
    return lreset::statusOf(failure.code, sqlite3_system_errno(db_.get()));
}

std::int64_t SqliteHiveConnection::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_.get());
}

int SqliteHiveConnection::changes() const {
    return sqlite3_changes(db_.get());
}

void SqliteHiveConnection::startBusyClock() {
    if (operations_ == 0 && batches_.empty()) {
        busyDeadline_ =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    }
}

int SqliteHiveConnection::waitWhileBusy(void* connection, int attempt) {
    // SQLite's own busy timeout counts per call; this one counts to the deadline of the call or
    // of the operation around it, so that a reset of many calls waits once, not once per call.
    static constexpr int kStepsMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const auto* self = static_cast<const SqliteHiveConnection*>(connection);
    const auto deadline = self->busyDeadline_;
    const auto now = std::chrono::steady_clock::now();
    if (!self->waitForLock_ || now >= deadline || self->stopAsked()) {
        return 0;
    }
    const int step = attempt < static_cast<int>(std::size(kStepsMs)) ? kStepsMs[attempt] : 100;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        std::chrono::milliseconds(step), deadline - now));
    return 1;
}

bool SqliteHiveConnection::inReadBatch() const {
    return std::find(batches_.begin(), batches_.end(), true) != batches_.end();
}

void SqliteHiveConnection::beginOperation() {
    if (operations_++ == 0) {
        startBusyClock();
    }
}

void SqliteHiveConnection::endOperation() {
    if (operations_ > 0) {
        --operations_;
    }
    closeIfIdle();
}

void SqliteHiveConnection::letGo() {
    if (holds_ > 0) {
        --holds_;
    }
    closeIfIdle();
}

SqliteHiveConnection::Stamp SqliteHiveConnection::stamp() {
    if (lockedOthers_ >= 0) {
        return Stamp{generation_, writes_, lockedOthers_};
    }
    Query q = query(Sql::kOthersVersion);
    return Stamp{generation_, writes_, q.step() ? q.integer(0) : -1};
}

RegStatus SqliteHiveConnection::readyForCall() {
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

void SqliteHiveConnection::undo(bool savepoint) {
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

RegStatus SqliteHiveConnection::transactWith(Writes writes, RegStatus (*call)(void*), void* body) {
    const bool write = writes != Writes::kNone;
    if (const RegStatus ready = readyForCall(); ready != RegStatus::kSuccess) {
        return ready;
    }
    if (write && inReadBatch()) {
        return RegStatus::kAccessDenied;
    }
    try {
        Transaction transaction(*this, writes);
        if (write) {
            ++writes_;
        }
        const RegStatus status = call(body);
        if (status == RegStatus::kSuccess) {
            transaction.commit();
        }
        return status;
    } catch (const SqlFailure& failure) {
        const RegStatus status = failureStatus(failure);
        if (!batches_.empty() && sqlite3_get_autocommit(db_.get()) != 0) {
            // SQLite rolled the whole transaction back (it does on a full disk, say): nothing
            // of the batch is left, and no later call may act as if it were.
            batchLost_ = status;
        }
        return status;
    }
}

RegStatus SqliteHiveConnection::beginBatch() {
    if (const RegStatus ready = readyForCall(); ready != RegStatus::kSuccess) {
        return ready;
    }
    if (inReadBatch()) {
        return RegStatus::kAccessDenied;
    }
    const bool outermost = batches_.empty();
    try {
        query(outermost ? Sql::kBeginImmediate : Sql::kSavepoint).run();
    } catch (const SqlFailure& failure) {
        // A failed begin leaves no transaction or savepoint open.
        if (outermost && sqlite3_get_autocommit(db_.get()) == 0) {
            undo(false);
        }
        return failureStatus(failure);
    }
    if (outermost) {
        lockedOthers_ = othersVersion();
    }
    batches_.push_back(false);
    return RegStatus::kSuccess;
}

RegStatus SqliteHiveConnection::beginReadBatch() {
    if (const RegStatus ready = readyForCall(); ready != RegStatus::kSuccess) {
        return ready;
    }
    if (!batches_.empty()) {
        // Inside another batch the reads already see one state of the hive.
        batches_.push_back(true);
        return RegStatus::kSuccess;
    }
    try {
        query(Sql::kBegin).run();
        // SQLite takes its snapshot at the first read, not at BEGIN: read now.
        query(Sql::kLastKeyId).run();
    } catch (const SqlFailure& failure) {
        if (sqlite3_get_autocommit(db_.get()) == 0) {
            undo(false);
        }
        return failureStatus(failure);
    }
    batches_.push_back(true);
    return RegStatus::kSuccess;
}

RegStatus SqliteHiveConnection::endBatch(bool commit) {
    if (batches_.empty() || !db_) {
        return RegStatus::kInvalidParameter;
    }
    const bool readOnly = batches_.back();
    batches_.pop_back();
    const bool outermost = batches_.empty();
    if (readOnly) {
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
                lockedOthers_ = -1;
                closeIfIdle();
            }
            return RegStatus::kSuccess;
        } catch (const SqlFailure& failure) {
            status = failureStatus(failure);
        }
    }
    // (The savepoint of a batch and of a call share a name; the innermost is the batch's here.)
    if (sqlite3_get_autocommit(db_.get()) == 0) {
        undo(!outermost);
    }
    ++writes_;
    if (outermost) {
        lockedOthers_ = -1;
        batchLost_ = RegStatus::kSuccess;
        closeIfIdle();
    }
    return commit ? status : RegStatus::kSuccess;
}

}  // namespace lreset
