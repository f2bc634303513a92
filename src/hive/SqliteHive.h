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
//
// The class is the keys, handles and caches of a hive, on top of SqliteHiveConnection (the file
// and its transactions), itself on top of SqliteHiveFile.h (the file apart from a connection).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Hive.h"
#include "SqliteHiveConnection.h"

namespace lreset {

class SqliteHive : public Hive {
  public:
    // Identifies our files among SQLite databases, and the layout they hold.
    static constexpr std::int32_t kApplicationId = kHiveApplicationId;
    static constexpr int kBusyTimeoutMs = SqliteHiveConnection::kBusyTimeoutMs;

    // What a hive does when nothing is at its path, when it opens and whenever it finds its
    // file gone: make a new one, or refuse (every call then fails with kHiveIoFailed), so that
    // a program that only reads never leaves a hive behind.
    using IfMissing = SqliteHiveConnection::IfMissing;

    // Opens the hive in `file`, creating it when it does not exist unless `ifMissing` says
    // otherwise. A file of an older layout is upgraded to `layout` (which must outlive the
    // hive) when opened; one of a newer layout is refused. Never throws.
    explicit SqliteHive(std::filesystem::path file, IfMissing ifMissing = IfMissing::kCreate,
                        const HiveLayout& layout = HiveLayout::current());
    ~SqliteHive() override = default;

    SqliteHive(const SqliteHive&) = delete;
    SqliteHive& operator=(const SqliteHive&) = delete;

    const std::filesystem::path& file() const { return connection_.file(); }

    // From now on the file is closed whenever nothing is open on it (no key handle, batch or
    // operation), and opened again by the next call: a program that waits for its user for
    // hours then leaves the file alone meanwhile, to be deleted, moved or copied over.
    void closeWhenIdle() { connection_.closeWhenIdle(); }

    // Deletes the file, with its companions, when it holds no key but the root and no other
    // program has it open: the way a command that made a new hive and then failed takes it back,
    // so that a failure leaves no file where there was none. Whether it did; the hive holds no
    // file afterwards. Outside a batch only.
    bool removeIfEmpty() { return connection_.removeIfEmpty(); }

    // Once `stop` holds a non-zero value (a stop signal's number, say), the call in progress
    // breaks off and every call that follows fails with kCancelled, changing nothing; ending a
    // batch still works, so that it can be undone. `stop` must outlive the hive.
    void stopWhen(const std::atomic<int>& stop) { connection_.stopWhen(stop); }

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
    void beginOperation() override { connection_.beginOperation(); }
    void endOperation() override { connection_.endOperation(); }
    RegStatus storedKeyName(HiveKey parent, std::string_view name, std::string* stored) override;
    std::string unusableReason() const override { return connection_.unusableReason(); }
    RegStatus verify() override { return connection_.verify(); }

    bool readOnly() const override { return connection_.readOnly(); }

  private:
    using Sql = SqliteHiveConnection::Sql;
    using Query = SqliteHiveConnection::Query;
    using Writes = SqliteHiveConnection::Writes;
    using Stamp = SqliteHiveConnection::Stamp;

    // A key's depth is fixed (keys never move), so a handle carries it: creating below a key
    // checks the depth limit without walking up to the root. Its key id means something only in
    // the file it was opened in (generation).
    struct OpenHandle {
        std::int64_t keyId;
        RegAccess access;
        std::size_t depth;
        std::uint64_t generation;
    };
    struct KeyRow {
        std::int64_t id;
        RegAccess rights;
        std::int64_t subkeys;
    };
    // The names of one key's subkeys (by name) or values (by creation), read once for a walk.
    struct Listing {
        std::int64_t keyId = 0;
        Stamp stamp;
        std::vector<std::string> items;
    };

    // A batch as the keys see it; one that only reads holds nothing here.
    struct Batch {
        // The last key id in use when the batch began.
        std::int64_t lastId = 0;
        // Keys made in the batch, by parent id, not yet counted in their parent's row: a
        // parent's count is written once when the batch is kept (countMadeKeys), not once per
        // key, which lets making a key be one statement.
        std::unordered_map<std::int64_t, std::int64_t> uncounted;
    };

    // Runs `body` as one call on the connection; the rows kept while a batch lasts are
    // forgotten when the call is undone.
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
    // Whether `handle` was opened in the file that is the hive now.
    bool current(const OpenHandle& handle) const;
    // The row of the key behind `handle`, within a call; none when the key was deleted, or
    // went with a file that is no longer the hive.
    std::optional<KeyRow> liveRow(const OpenHandle& handle);
    std::optional<KeyRow> keyRow(std::int64_t id);
    // The rows keyRow keeps while a batch lasts: the one of `id`, or nullptr; keeping one;
    // forgetting them all, whenever a change other than a new key may have made them wrong.
    KeyRow* recentRow(std::int64_t id);
    void rememberRow(const KeyRow& row);
    void forgetRecentRows();
    // The subkey of `parent` whose name folds to `fold`; *stored receives its name as written.
    std::optional<KeyRow> childRow(std::int64_t parent, std::string_view fold,
                                   std::string* stored = nullptr);
    // The key's subkey names or value names as `which` lists them, from `cache` while the hive
    // is unchanged.
    const std::vector<std::string>& listing(Listing& cache, std::int64_t keyId, Sql which);
    // The creation number the next new value of `keyId` gets.
    std::int64_t nextSequence(std::int64_t keyId);
    // Forgets every handle on a key with an id above `lastId`.
    void dropHandlesAbove(std::int64_t lastId);
    // Follows `names` down from the key behind `from`; *parent receives the last key above
    // *found.
    RegStatus walk(const OpenHandle& from, const std::vector<std::string>& names, KeyRow* found,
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
    // Writes the counts `batch` kept back into the parents' rows; kSuccess, or why it failed.
    RegStatus countMadeKeys(const Batch& batch);
    HiveKey newHandle(std::int64_t keyId, RegAccess access, std::size_t depth);

    SqliteHiveConnection connection_;
    std::unordered_map<HiveKey, OpenHandle> handles_;
    HiveKey nextHandle_ = 0x100;
    // The open batches, outermost first, as the connection has them.
    std::vector<Batch> batches_;
    // The parents of the keys the current call made in a batch (see insertKey).
    std::vector<std::int64_t> madeUnder_;
    // Rows read or made in the current batch, the last few (see keyRow).
    std::array<KeyRow, 8> recentRows_{};
    std::size_t recentRowCount_ = 0;
    std::size_t nextRecentRow_ = 0;
    Listing subkeyNames_;
    Listing valueNames_;
    struct {
        std::int64_t keyId = 0;
        Stamp stamp;
        std::int64_t next = 0;
    } nextSequence_;
};

}  // namespace lreset
