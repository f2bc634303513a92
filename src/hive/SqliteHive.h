// SPDX-License-Identifier: MIT
// SqliteHive: the current user's hive kept in one SQLite file, in the place of the registry on
// systems that have none. See Hive.h for the contract of every call.
//
// The file is created, with its folder, on first use, and only when nothing is at its path. It
// is built under a temporary name and linked into place whole, so a full disk, a kill or a power
// cut leaves either no hive or a whole one. New folders are private to the user (0700), and so
// is the file (0600) with its journal files, whatever the umask.
//
// Anything at the path that is not a hive of ours (a folder, a pipe or a device, an empty file,
// random bytes, another program's database, a damaged file, one written by a newer lreset) is
// never written to: every call then fails with kHiveCorrupt or kHiveIoFailed, and
// unusableReason() says why. A file that cannot be written (a read-only file or medium) can
// still be read: every write right is refused with kAccessDenied and readOnly() says so.
//
// Every call works on the file at the path at that moment: a hive deleted, moved away or renamed
// over since the last call is opened afresh (or made again) and the handles opened before fail
// with kKeyDeleted. Writing over the file in place (`cp` over it) while a program has it open is
// what SQLite cannot survive and nothing here detects; between uses, with the file closed, it is
// safe. Every call is one SQLite transaction, and a batch one transaction in which a failed call
// is undone whole (by a savepoint when it writes with more than one statement), so a crash or a
// kill leaves the file as it was before or after. The journal is a WAL with synchronous=NORMAL:
// a commit reaches the disk later, as the registry's lazy write does. Another process using the
// file at the same time is waited for up to kBusyTimeoutMs per call, or per operation
// (beginOperation); then the call fails with kBusy and changes nothing.
//
// The log and shared memory beside the file (NAME-wal, NAME-shm) belong to it, and a hive is
// never refused because of its own log: one left by a program that was stopped (a crash, a kill,
// a failed write at its close) is applied by SQLite, and the whole file is read (verify()) before
// anything is written to it. A path through symlinks is resolved once, and the companions are
// looked for beside the real file. Every hive still open when the process exits is closed, which
// folds the log into the file and removes both. The log of a file that is gone is put aside
// (NAME-wal.left-RANDOM), never applied to a new hive made at its name, never deleted. While
// another program still uses the companions of a file that is gone, every call fails with kBusy
// and unusableReason() says so, until it lets go.
//
// Walking a key's subkeys or values by index costs O(1) per item (after one listing of the key,
// kept until the hive changes), and writing a value does not rescan its key.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Hive.h"
#include "SqliteHiveFile.h"
#include "SqliteStatements.h"

namespace lreset {

class SqliteHive : public Hive {
  public:
    // Identifies our files among SQLite databases, and the layout they hold.
    static constexpr std::int32_t kApplicationId = kHiveApplicationId;
    static constexpr std::int32_t kSchemaVersion = kHiveSchemaVersion;
    static constexpr int kBusyTimeoutMs = 2000;

    // What a hive does when nothing is at its path, when it opens and whenever it finds its
    // file gone: make a new one, or refuse (every call then fails with kHiveIoFailed), so that
    // a program that only reads never leaves a hive behind.
    enum class IfMissing { kCreate, kRefuse };

    // Opens the hive in `file`, creating it when it does not exist unless `ifMissing` says
    // otherwise. Never throws.
    explicit SqliteHive(std::filesystem::path file, IfMissing ifMissing = IfMissing::kCreate);
    ~SqliteHive() override;

    SqliteHive(const SqliteHive&) = delete;
    SqliteHive& operator=(const SqliteHive&) = delete;

    const std::filesystem::path& file() const { return file_; }

    // From now on the file is closed whenever nothing is open on it (no key handle, batch or
    // operation), and opened again by the next call: a program that waits for its user for
    // hours then leaves the file alone meanwhile, to be deleted, moved or copied over.
    void closeWhenIdle() { closeWhenIdle_ = true; }

    // Deletes the file, with its companions, when it holds no key but the root and no other
    // program has it open: the way a command that made a new hive and then failed takes it back,
    // so that a failure leaves no file where there was none. Whether it did; the hive holds no
    // file afterwards. Outside a batch only.
    bool removeIfEmpty();

    // Once `stop` holds a non-zero value (a stop signal's number, say), the call in progress
    // breaks off and every call that follows fails with kCancelled, changing nothing; ending a
    // batch still works, so that it can be undone. `stop` must outlive the hive.
    void stopWhen(const std::atomic<int>& stop) { stop_ = &stop; }

    RegStatus openKey(HiveKey parent, std::string_view subKey, RegAccess access,
                      HiveKey* result) override;
    RegStatus createKey(HiveKey parent, std::string_view subKey, RegAccess access, HiveKey* result,
                        bool* created) override;
    RegStatus closeKey(HiveKey key) override;
    RegStatus queryInfoKey(HiveKey key, HiveKeyInfo* info) override;
    RegStatus enumKey(HiveKey key, std::uint32_t index, std::size_t capacity,
                      std::string* name) override;
    RegStatus deleteKey(HiveKey parent, std::string_view subKey) override;
    RegStatus setValue(HiveKey key, std::string_view name, std::uint32_t type,
                       std::span<const std::uint8_t> data) override;
    RegStatus queryValue(HiveKey key, std::string_view name, HiveValue* value) override;
    RegStatus enumValue(HiveKey key, std::uint32_t index, HiveValue* value) override;
    RegStatus listSubkeys(HiveKey key, std::vector<std::string>* names) override;
    RegStatus listValues(HiveKey key, std::vector<HiveValue>* values) override;
    RegStatus deleteValue(HiveKey key, std::string_view name) override;
    RegStatus setKeyRights(HiveKey key, RegAccess granted) override;
    RegStatus beginBatch() override;
    RegStatus beginReadBatch() override;
    RegStatus endBatch(bool commit) override;
    void beginOperation() override;
    void endOperation() override;
    RegStatus storedKeyName(HiveKey parent, std::string_view name, std::string* stored) override;
    std::string unusableReason() const override { return unusableReason_; }
    RegStatus verify() override;

    bool readOnly() const override { return readOnly_; }

  private:
    using Sql = SqliteStatements::Sql;
    using Query = SqliteStatements::Query;
    class Transaction;

    // A key's depth is fixed (keys never move), so a handle carries it: creating below a key
    // checks the depth limit without walking up to the root.
    struct OpenHandle {
        std::int64_t keyId;
        RegAccess access;
        std::size_t depth;
    };
    struct KeyRow {
        std::int64_t id;
        RegAccess rights;
        std::int64_t subkeys;
    };
    // Which state of the file a cached answer belongs to: the file opened, our own writes since,
    // and SQLite's count of other connections' commits.
    struct Stamp {
        std::uint64_t generation = 0;
        std::uint64_t writes = 0;
        std::int64_t others = -1;
        bool operator==(const Stamp&) const = default;
    };
    // The names of one key's subkeys (by name) or values (by creation), read once for a walk.
    struct Listing {
        std::int64_t keyId = 0;
        Stamp stamp;
        std::vector<std::string> items;
    };

    struct Batch {
        // The last key id in use when the batch began.
        std::int64_t lastId = 0;
        bool readOnly = false;
        // Keys made in the batch, by parent id, not yet counted in their parent's row: a
        // parent's count is written once when the batch is kept (countMadeKeys), not once per
        // key, which lets making a key be one statement.
        std::unordered_map<std::int64_t, std::int64_t> uncounted;
    };

    // Opening takes steps in turn (see SqliteHiveFile.h for those before the connection). Each
    // returns whether the next may follow; one that refuses the file has already marked the
    // hive unusable.
    void open();
    // Opens the file afresh when the one at the path is no longer the one opened.
    void followFile();
    // Refuses the companions beside the path while another file's connections still use them,
    // puts aside the log of a file that is gone before a new hive takes its name, and notes a
    // log left with changes in it (afterCrash_).
    bool companionsFree();
    // SQLite's count of other connections' commits (PRAGMA data_version), -1 when unreadable.
    std::int64_t othersVersion();
    // Closes the file if it is to be closed when idle and nothing is open on it.
    void closeIfIdle();
    // Lets go of the statements and the connection as they stand, and tells the other hives of
    // this process that this one holds no file now.
    void release();
    // Closes the connection, folding the log into the file; a file that went away gets it too,
    // which SQLite's own close would not do, and leaves no companions at its old name.
    void closeConnection();
    // Whether another hive of this process has a connection through the same path.
    bool pathOpenElsewhereHere() const;
    // Opens the connection, keeping a write-ahead log already there as a log for now.
    bool connect();
    // In one read of the file, refuses a layout other than ours that only the log shows, and
    // damaged pages, before anything is written to it.
    bool checkContents();
    // Prepares every statement, all at once, which also proves that the tables are ours.
    bool prepareStatements();
    // The one clean-up on refusal: lets go of the connection and says why for every call.
    void markUnusable(RegStatus status, std::string reason);
    // Marks the hive unusable for `refusal`, if there is one; whether the file was accepted.
    bool accepted(std::optional<hivefile::Refusal> refusal);

    // The statement `which`, prepared when the file was opened, for one use.
    Query query(Sql which);
    // Starts the busy wait of a call, unless an operation or a batch has its own.
    void startBusyClock();
    static int waitWhileBusy(void* hive, int attempt);
    bool stopAsked() const { return stop_ != nullptr && stop_->load() != 0; }
    bool inReadBatch() const;
    // Inside a batch that may write, which holds the write lock until it ends.
    bool inWriteBatch() const;
    // Whether a call may go ahead: outside a batch, on the file at the path now; kSuccess, or
    // why the hive is unusable, or the failure that lost the open batch.
    RegStatus readyForCall();
    // Undoes the innermost call or batch: its savepoint, or the whole transaction.
    void undo(bool savepoint);
    // What a call writes: nothing, one row with one statement, or more.
    enum class Writes { kNone, kOneStatement, kSeveral };
    // Runs `body` in one transaction, committed only when it returns kSuccess.
    template <class Body>
    RegStatus transact(Writes writes, Body&& body);

    // Looks `key` up among the open handles and checks that the handle holds `needed`.
    RegStatus handleFor(HiveKey key, RegAccess needed, OpenHandle* handle) const;
    // The handle `parent` and the names `subKey` splits into, for a call that walks from one
    // to the other.
    RegStatus resolve(HiveKey parent, std::string_view subKey, OpenHandle* base,
                      std::vector<std::string>* names) const;
    // The same for a call that gives a handle in *result, which must be there.
    RegStatus resolveFor(const HiveKey* result, HiveKey parent, std::string_view subKey,
                         OpenHandle* base, std::vector<std::string>* names) const;
    static HiveValue valueOf(const Query& row);
    // Reads one value of the key behind `handle` with the statement `which`, whose first
    // parameter is the key and whose others `bind` sets; `missing` when it finds no row.
    template <class Bind>
    RegStatus readValue(const OpenHandle& handle, Sql which, Bind&& bind, RegStatus missing,
                        HiveValue* value);
    // Whether a key granting `granted` may be used with `wanted`, in this file.
    RegStatus checkGranted(RegAccess granted, RegAccess wanted) const;
    std::optional<KeyRow> keyRow(std::int64_t id);
    // The rows keyRow keeps while a batch lasts: the one of `id`, or nullptr; keeping one;
    // forgetting them all, whenever a change other than a new key may have made them wrong.
    KeyRow* recentRow(std::int64_t id);
    void rememberRow(const KeyRow& row);
    void forgetRecentRows();
    // The subkey of `parent` whose name folds to `fold`; *stored receives its name as written.
    std::optional<KeyRow> childRow(std::int64_t parent, std::string_view fold,
                                   std::string* stored = nullptr);
    Stamp stamp();
    // The key's subkey names or value names as `which` lists them, from `cache` while the hive
    // is unchanged.
    const std::vector<std::string>& listing(Listing& cache, std::int64_t keyId, Sql which);
    // The creation number the next new value of `keyId` gets.
    std::int64_t nextSequence(std::int64_t keyId);
    // Forgets every handle on a key with an id above `lastId` (all of them when negative).
    void dropHandlesAbove(std::int64_t lastId);
    // Follows `names` down from the key `from`; *parent receives the last key above *found.
    RegStatus walk(std::int64_t from, const std::vector<std::string>& names, KeyRow* found,
                   std::int64_t* parent);
    // openKey's work once `base` and `names` are known.
    RegStatus openFound(const OpenHandle& base, const std::vector<std::string>& names,
                        RegAccess access, HiveKey* result);
    // createKey's work once `base` and `names` are known: walks down, making what is missing.
    RegStatus findOrMakeKey(const OpenHandle& base, const std::vector<std::string>& names,
                            RegAccess access, HiveKey* result, bool* created);
    // Adds the key `name` below `parent` and counts it there, or in a batch notes it in
    // madeUnder_ for the caller to count when the call succeeds; its id.
    std::int64_t insertKey(std::int64_t parent, std::string_view name, std::string_view fold);
    // Subkeys of `id` made in the open batches and not yet in its row.
    std::int64_t uncountedSubkeys(std::int64_t id) const;
    // Writes the counts `batch` kept back into the parents' rows.
    void countMadeKeys(const Batch& batch);
    HiveKey newHandle(std::int64_t keyId, RegAccess access, std::size_t depth);

    std::filesystem::path file_;
    // file_ through its symlinks: what SQLite opens, and where its companions are.
    std::filesystem::path real_;
    IfMissing ifMissing_ = IfMissing::kCreate;
    SqliteConnection db_;
    // Declared after db_, so that its statements go before the connection does.
    SqliteStatements statements_;
    std::unordered_map<HiveKey, OpenHandle> handles_;
    HiveKey nextHandle_ = 0x100;
    bool readOnly_ = false;
    RegStatus unusableStatus_ = RegStatus::kSuccess;
    std::string unusableReason_;
    hivefile::FileIdentity opened_;
    // The same count while we hold the write lock, under which it cannot change; -1 otherwise.
    std::int64_t lockedOthers_ = -1;
    int operations_ = 0;
    const std::atomic<int>* stop_ = nullptr;
    // Cleared while a call tries the write lock without waiting for another program's.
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
    // The open batches, outermost first.
    std::vector<Batch> batches_;
    // The parents of the keys the current call made in a batch (see insertKey).
    std::vector<std::int64_t> madeUnder_;
    // Rows read or made in the current batch, the last few (see keyRow).
    std::array<KeyRow, 8> recentRows_{};
    std::size_t recentRowCount_ = 0;
    std::size_t nextRecentRow_ = 0;
    // Set when SQLite gave up the batch's transaction on a failure: the batch can only end.
    RegStatus batchLost_ = RegStatus::kSuccess;
    Listing subkeyNames_;
    Listing valueNames_;
    struct {
        std::int64_t keyId = 0;
        Stamp stamp;
        std::int64_t next = 0;
    } nextSequence_;
};

}  // namespace lreset
