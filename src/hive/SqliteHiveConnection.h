// SPDX-License-Identifier: MIT
// SqliteHiveConnection: one connection to a hive's file, from the path to statements ready to
// run, and the transactions of the calls and batches run on it. It knows the file, its
// companions and SQLite's locks; it knows nothing of keys, handles or values, which SqliteHive
// builds on top of it. See SqliteHive.h for the rules a hive keeps on its file.
//
// Every call on it works on the file at the path at that moment (readyForCall opens the one
// there now when it is another), and generation() counts the files opened: whatever a caller
// kept from an earlier generation (a key id, say) belongs to a file that is no longer the hive.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Hive.h"
#include "SqliteHiveFile.h"
#include "SqliteStatements.h"

namespace lreset {

class SqliteHiveConnection {
  public:
    using Sql = SqliteStatements::Sql;
    using Query = SqliteStatements::Query;

    static constexpr int kBusyTimeoutMs = 2000;

    // What to do when nothing is at the path, when the file is first opened and whenever it is
    // found gone: make a new hive, or refuse (every call then fails with kHiveIoFailed).
    enum class IfMissing { kCreate, kRefuse };

    // Opens the file at `file`, making it first unless `ifMissing` says otherwise, in `layout`,
    // which must outlive the connection; a file of an older layout is upgraded to it. A file
    // that is refused leaves the connection unusable, with the reason. Never throws.
    SqliteHiveConnection(std::filesystem::path file, IfMissing ifMissing,
                         const HiveLayout& layout = HiveLayout::current());
    ~SqliteHiveConnection();

    SqliteHiveConnection(const SqliteHiveConnection&) = delete;
    SqliteHiveConnection& operator=(const SqliteHiveConnection&) = delete;

    const std::filesystem::path& file() const { return file_; }
    bool readOnly() const { return readOnly_; }
    std::string unusableReason() const { return unusableReason_; }
    void closeWhenIdle() { closeWhenIdle_ = true; }
    void stopWhen(const std::atomic<int>& stop) { stop_ = &stop; }
    // As SqliteHive's.
    bool removeIfEmpty();
    // As Hive's: reads the whole file once after each change, and refuses it from then on when
    // it is damaged.
    RegStatus verify();

    // While held (by an open key handle, say), the file stays open even when it is to be closed
    // when idle. Every hold is let go once.
    void hold() { ++holds_; }
    void letGo();

    // Which state of the file an answer read from it belongs to: the file opened (generation),
    // this connection's own changes since, and SQLite's count of other connections' commits.
    struct Stamp {
        std::uint64_t generation = 0;
        std::uint64_t writes = 0;
        std::int64_t others = -1;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp();
    std::uint64_t generation() const { return generation_; }

    // What a call writes: nothing, one row with one statement, or more.
    enum class Writes { kNone, kOneStatement, kSeveral };
    // Runs `body` (returning a RegStatus; it may throw SqlFailure) as one call: outside a batch
    // in a transaction of its own, inside one in a savepoint when it writes with several
    // statements. Kept only when it returns kSuccess; a call that writes inside a read batch is
    // refused with kAccessDenied.
    template <class Body>
    RegStatus transact(Writes writes, Body&& body) {
        return transactWith(
            writes,
            [](void* callable) {
                return (*static_cast<std::remove_reference_t<Body>*>(callable))();
            },
            &body);
    }

    // Batches, as Hive's; they nest. A batch that writes holds the write lock until it ends.
    RegStatus beginBatch();
    RegStatus beginReadBatch();
    // Ends the innermost batch, keeping it when `commit` and nothing lost it; kSuccess when it
    // was undone as asked.
    RegStatus endBatch(bool commit);
    bool inBatch() const { return !batches_.empty(); }
    bool inReadBatch() const;
    bool inWriteBatch() const { return inBatch() && !inReadBatch(); }
    // Inside a batch, what a failure made SQLite give up its transaction with; kSuccess while
    // the batch still stands.
    RegStatus batchLost() const { return batchLost_; }

    // As Hive's: one busy wait for all the calls of an operation.
    void beginOperation();
    void endOperation();

    // While set, the calls that want the write lock give up at once (kBusy) when another program
    // holds it, instead of waiting for it.
    void waitForLock(bool wait) { waitForLock_ = wait; }

    // The statement `which` for one use, within a call's body or a batch.
    Query query(Sql which);
    // What a failure thrown within a call means for the caller.
    RegStatus failureStatus(const SqlFailure& failure) const;
    // The id of the row the last insert made, and the count of rows the last change touched.
    std::int64_t lastInsertId() const;
    int changes() const;

  private:
    class Transaction;

    RegStatus transactWith(Writes writes, RegStatus (*call)(void*), void* body);
    // Whether a call may go ahead: outside a batch, on the file at the path now; kSuccess, or
    // why the hive is unusable, or the failure that lost the open batch.
    RegStatus readyForCall();
    // Undoes the innermost call or batch: its savepoint, or the whole transaction.
    void undo(bool savepoint);
    // Starts the busy wait of a call, unless an operation or a batch has its own.
    void startBusyClock();
    static int waitWhileBusy(void* connection, int attempt);
    bool stopAsked() const { return stop_ != nullptr && stop_->load() != 0; }

    // Opening takes steps in turn (see SqliteHiveFile.h for those before the connection). Each
    // returns whether the next may follow; one that refuses the file has already marked the
    // connection unusable.
    void open();
    // Opens the file afresh when the one at the path is no longer the one opened.
    void followFile();
    // Refuses the companions beside the path while another file's connections still use them,
    // puts aside the log of a file that is gone before a new hive takes its name, and notes a
    // log left with changes in it (afterCrash_).
    bool settleCompanions();
    // SQLite's count of other connections' commits (PRAGMA data_version), -1 when unreadable.
    std::int64_t othersVersion();
    // Closes the file if it is to be closed when idle and nothing is open on it.
    void closeIfIdle();
    // Lets go of the statements and the connection as they stand, and tells the other
    // connections of this process that this one holds no file now.
    void release();
    // Closes the connection, folding the log into the file; a file that went away gets it too,
    // which SQLite's own close would not do, and leaves no companions at its old name.
    void closeConnection();
    // Whether another connection of this process has the file open through the same path.
    bool pathOpenElsewhereHere() const;
    // Opens the connection, keeping a write-ahead log already there as a log for now.
    bool connect();
    // In one read of the file, refuses a layout other than ours that only the log shows, and
    // damaged pages, before anything is written to it.
    bool checkContents();
    // Brings a file of an older layout up to layout_, every step in one transaction, before
    // anything else is written; a file that may not be written cannot be.
    bool upgradeLayout();
    // Prepares every statement, all at once, which also proves that the tables are ours.
    bool prepareStatements();
    // The one clean-up on refusal: lets go of the connection and says why for every call.
    void markUnusable(RegStatus status, std::string reason);
    // Marks the connection unusable for `refusal`, if there is one; whether the file was
    // accepted.
    bool accepted(std::optional<hivefile::Refusal> refusal);

    std::filesystem::path file_;
    // file_ through its symlinks: what SQLite opens, and where its companions are.
    std::filesystem::path real_;
    IfMissing ifMissing_ = IfMissing::kCreate;
    const HiveLayout& layout_;
    SqliteConnection db_;
    // Declared after db_, so that its statements go before the connection does.
    SqliteStatements statements_;
    bool readOnly_ = false;
    RegStatus unusableStatus_ = RegStatus::kSuccess;
    std::string unusableReason_;
    hivefile::FileIdentity opened_;
    // The count of other connections' commits while we hold the write lock, under which it
    // cannot change; -1 otherwise.
    std::int64_t lockedOthers_ = -1;
    int operations_ = 0;
    int holds_ = 0;
    const std::atomic<int>* stop_ = nullptr;
    bool waitForLock_ = true;
    // Set while a change is undone, which no stop may break off.
    bool undoing_ = false;
    bool closeWhenIdle_ = false;
    // Set when the file was found with its own log left by a program that did not close it.
    bool afterCrash_ = false;
    // Set while the file is closed for being idle: the next call opens it again.
    bool idleClosed_ = false;
    // The state of the file that verify() last found whole; read again only once it changed.
    std::optional<Stamp> verified_;
    std::chrono::steady_clock::time_point busyDeadline_;
    std::uint64_t generation_ = 0;
    std::uint64_t writes_ = 0;
    // The open batches, outermost first: whether each only reads.
    std::vector<bool> batches_;
    // Set when SQLite gave up the batch's transaction on a failure: the batch can only end.
    RegStatus batchLost_ = RegStatus::kSuccess;
};

}  // namespace lreset
