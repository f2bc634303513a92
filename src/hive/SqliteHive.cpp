// SPDX-License-Identifier: MIT
// SqliteHive: the hive as an SQLite file.
//
// Layout (HiveLayout.h has the schema and its version): one row per key in `keys` (the root has id
// 1 and no parent), one row per value in `key_values`, clustered by key so that writing a value
// touches one page; `seq` keeps the order in which a key's values were created (it only grows, gaps
// are allowed). Every name is stored as first written and, beside it, in its folded form, which
// carries the uniqueness and the sort order. A deleted key's id is not given to another key
// (AUTOINCREMENT), so a handle whose row has gone knows its key was deleted. An undone change is
// the exception: its rollback takes back SQLite's count of ids too, and the ids of the keys it made
// go to the next new keys. A call that is undone has handed out no handle; the handles opened in an
// undone batch on the keys it made go with it (dropHandlesAbove). Each key counts its subkeys, so
// that enumerating from either end costs the same whatever the key holds.
//
// A handle's key id belongs to the file it was opened in: once the connection opens another file
// at the path (the hive deleted, moved or replaced), every handle opened before reads as deleted.
//
// This file, in order:
//   - calls and batches: the rows kept while a batch lasts, the counts of the keys it made;
//   - the listing caches and the creation numbers of values, kept until the hive changes;
//   - handles and the tree walk: rights, key rows, walking a path of names;
//   - the fourteen calls of Hive.
// The calls below (SqliteHiveConnection) hold the connection, its transactions and its life on
// the file; SqliteHiveFile.cpp the file apart from a connection (making a new hive, what is at
// the path, the refusals of its header and contents, its companions); SqliteStatements.cpp the
// SQL, its prepared statements and SQLite's result codes in the hive's terms.
#include "SqliteHive.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "RegName.h"

namespace lreset {
namespace {

constexpr std::int64_t kRootId = 1;
// The key id of a handle whose key went with an undone batch; no row has it, so the handle
// reads as deleted.
constexpr std::int64_t kGoneId = 0;
// The generation of the handle on the root, which is the root of whatever file is the hive.
constexpr std::uint64_t kEveryGeneration = ~std::uint64_t{0};
// What the owner of a key may always do to it, whatever the key grants: read and change its
// rights. This is how a restricted key can be given its rights back.
constexpr RegAccess kOwnerRights = kReadControl | kWriteDac;
constexpr RegAccess kWriteRights =
    kKeySetValue | kKeyCreateSubKey | kKeyCreateLink | kDelete | kWriteDac | kWriteOwner;

}  // namespace

SqliteHive::SqliteHive(std::filesystem::path file, IfMissing ifMissing, const HiveLayout& layout)
    : connection_(std::move(file), ifMissing, layout) {}

// --- Calls and batches ---

template <class Body>
RegStatus SqliteHive::transact(Writes writes, Body&& body) {
    const RegStatus status = connection_.transact(writes, std::forward<Body>(body));
    if (status != RegStatus::kSuccess) {
        forgetRecentRows();
    }
    return status;
}

RegStatus SqliteHive::beginBatch() {
    forgetRecentRows();
    if (const RegStatus begun = connection_.beginBatch(); begun != RegStatus::kSuccess) {
        return begun;
    }
    try {
        Query q = connection_.query(Sql::kLastKeyId);
        batches_.push_back(Batch{q.step() ? q.integer(0) : 0, {}});
    } catch (const SqlFailure& failure) {
        connection_.endBatch(false);
        return connection_.failureStatus(failure);
    }
    return RegStatus::kSuccess;
}

RegStatus SqliteHive::beginReadBatch() {
    forgetRecentRows();
    const RegStatus begun = connection_.beginReadBatch();
    if (begun == RegStatus::kSuccess) {
        // It makes no key: nothing of it to note.
        batches_.emplace_back();
    }
    return begun;
}

RegStatus SqliteHive::endBatch(bool commit) {
    forgetRecentRows();
    if (batches_.empty()) {
        return connection_.endBatch(commit);
    }
    // No batch that writes goes inside one that reads: the innermost is one that reads when
    // any is.
    const bool reads = connection_.inReadBatch();
    Batch batch = std::move(batches_.back());
    batches_.pop_back();
    if (reads) {
        return connection_.endBatch(commit);
    }
    // The parents of the keys the batch made are counted once, as it is kept.
    RegStatus counted = RegStatus::kSuccess;
    if (commit && connection_.batchLost() == RegStatus::kSuccess && batches_.empty()) {
        counted = countMadeKeys(batch);
    }
    const RegStatus ended = connection_.endBatch(commit && counted == RegStatus::kSuccess);
    if (commit && counted == RegStatus::kSuccess && ended == RegStatus::kSuccess) {
        if (!batches_.empty()) {
            for (const auto& [parent, made] : batch.uncounted) {
                batches_.back().uncounted[parent] += made;
            }
        }
        return RegStatus::kSuccess;
    }
    // Undone: the batch's keys go, and so do the handles on them, since their ids may be given
    // again to other keys.
    dropHandlesAbove(batch.lastId);
    return counted != RegStatus::kSuccess ? counted : ended;
}

// --- Listing caches ---

const std::vector<std::string>& SqliteHive::listing(Listing& cache, std::int64_t keyId, Sql which) {
    const Stamp now = connection_.stamp();
    if (cache.keyId != keyId || cache.stamp != now) {
        cache.keyId = kGoneId;
        cache.items.clear();
        Query q = connection_.query(which);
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
    Stamp now = connection_.stamp();
    now.writes = 0;
    if (nextSequence_.keyId != keyId || nextSequence_.stamp != now) {
        Query q = connection_.query(Sql::kLastSequence);
        q.bind(1, keyId);
        nextSequence_.next = q.step() ? q.integer(0) + 1 : 1;
        nextSequence_.keyId = keyId;
        nextSequence_.stamp = now;
    }
    return nextSequence_.next++;
}

void SqliteHive::dropHandlesAbove(std::int64_t lastId) {
    for (auto& entry : handles_) {
        if (entry.second.keyId > lastId) {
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
    if (connection_.readOnly() && (wanted & kWriteRights) != 0) {
        return RegStatus::kAccessDenied;
    }
    return RegStatus::kSuccess;
}

RegStatus SqliteHive::handleFor(HiveKey key, RegAccess needed, OpenHandle* handle) const {
    if (key == kHkeyCurrentUser) {
        *handle = OpenHandle{kRootId, connection_.readOnly() ? kKeyRead : kKeyAllAccess, 0,
                             kEveryGeneration};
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

HiveKey SqliteHive::newHandle(std::int64_t keyId, RegAccess access, std::size_t depth) {
    const HiveKey handle = nextHandle_++;
    handles_.emplace(handle, OpenHandle{keyId, access, depth, connection_.generation()});
    connection_.hold();
    return handle;
}

// A value from a row of (name, type, data).
HiveValue SqliteHive::valueOf(const Query& row) {
    return HiveValue{row.text(0), static_cast<std::uint32_t>(row.integer(1)), row.blob(2)};
}

bool SqliteHive::current(const OpenHandle& handle) const {
    return handle.generation == kEveryGeneration || handle.generation == connection_.generation();
}

std::optional<SqliteHive::KeyRow> SqliteHive::liveRow(const OpenHandle& handle) {
    return current(handle) ? keyRow(handle.keyId) : std::nullopt;
}

std::optional<SqliteHive::KeyRow> SqliteHive::keyRow(std::int64_t id) {
    // Inside a batch no other program changes the file: a read batch sees one state of it, and
    // a batch that writes holds the write lock, its own changes kept up to date here. A walk
    // asks for the same few rows again and again (the parent for each of its children, a key
    // for each of its listings, the key just made for the one below it): the last few are kept.
    const bool keep = !batches_.empty();
    if (keep) {
        if (const KeyRow* kept = recentRow(id)) {
            return *kept;
        }
    }
    Query q = connection_.query(Sql::kKeyRow);
    q.bind(1, id);
    if (!q.step()) {
        return std::nullopt;
    }
    const KeyRow row{id, static_cast<RegAccess>(q.integer(0)), q.integer(1) + uncountedSubkeys(id)};
    if (keep) {
        rememberRow(row);
    }
    return row;
}

SqliteHive::KeyRow* SqliteHive::recentRow(std::int64_t id) {
    for (std::size_t i = 0; i < recentRowCount_; ++i) {
        if (recentRows_[i].id == id) {
            return &recentRows_[i];
        }
    }
    return nullptr;
}

void SqliteHive::rememberRow(const KeyRow& row) {
    recentRows_[nextRecentRow_] = row;
    nextRecentRow_ = (nextRecentRow_ + 1) % recentRows_.size();
    recentRowCount_ = std::min(recentRowCount_ + 1, recentRows_.size());
}

void SqliteHive::forgetRecentRows() {
    recentRowCount_ = 0;
    nextRecentRow_ = 0;
}

std::optional<SqliteHive::KeyRow> SqliteHive::childRow(std::int64_t parent, std::string_view fold,
                                                       std::string* stored) {
    Query q = connection_.query(Sql::kFindChild);
    q.bind(1, parent).bind(2, fold);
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

RegStatus SqliteHive::walk(const OpenHandle& from, const std::vector<std::string>& names,
                           KeyRow* found, std::int64_t* parent) {
    auto row = liveRow(from);
    if (!row) {
        return RegStatus::kKeyDeleted;
    }
    std::int64_t above = 0;
    for (const auto& name : names) {
        above = row->id;
        row = childRow(row->id, foldCase(name));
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

RegStatus SqliteHive::resolveFor(const HiveKey* result, HiveKey parent, std::string_view subKey,
                                 OpenHandle* base, std::vector<std::string>* names) const {
    return result ? resolve(parent, subKey, base, names) : RegStatus::kInvalidParameter;
}

std::int64_t SqliteHive::insertKey(std::int64_t parent, std::string_view name,
                                   std::string_view fold) {
    connection_.query(Sql::kInsertKey).bind(1, parent).bind(2, name).bind(3, fold).run();
    const std::int64_t id = connection_.lastInsertId();
    if (batches_.empty()) {
        connection_.query(Sql::kCountSubkey).bind(1, parent).bind(2, std::int64_t{1}).run();
        return id;
    }
    madeUnder_.push_back(parent);
    if (KeyRow* above = recentRow(parent)) {
        ++above->subkeys;
    }
    rememberRow(KeyRow{id, kKeyAllAccess, 0});
    return id;
}

std::int64_t SqliteHive::uncountedSubkeys(std::int64_t id) const {
    std::int64_t made = 0;
    for (const Batch& batch : batches_) {
        if (const auto it = batch.uncounted.find(id); it != batch.uncounted.end()) {
            made += it->second;
        }
    }
    return made;
}

RegStatus SqliteHive::countMadeKeys(const Batch& batch) {
    // In id order, so that the rows are visited as the table holds them.
    std::vector<std::pair<std::int64_t, std::int64_t>> counts(batch.uncounted.begin(),
                                                              batch.uncounted.end());
    std::sort(counts.begin(), counts.end());
    try {
        for (const auto& [parent, made] : counts) {
            connection_.query(Sql::kCountSubkey).bind(1, parent).bind(2, made).run();
        }
    } catch (const SqlFailure& failure) {
        return connection_.failureStatus(failure);
    }
    return RegStatus::kSuccess;
}

// --- The calls of Hive ---

RegStatus SqliteHive::openKey(HiveKey parent, std::string_view subKey, RegAccess access,
                              HiveKey* result) {
    OpenHandle base{};
    std::vector<std::string> names;
    if (auto st = resolveFor(result, parent, subKey, &base, &names); st != RegStatus::kSuccess) {
        return st;
    }
    return openFound(base, names, access, result);
}

RegStatus SqliteHive::openFound(const OpenHandle& base, const std::vector<std::string>& names,
                                RegAccess access, HiveKey* result) {
    KeyRow key{};
    const RegStatus status = transact(Writes::kNone, [&] {
        if (auto st = walk(base, names, &key, nullptr); st != RegStatus::kSuccess) {
            return st;
        }
        return checkGranted(key.rights, access);
    });
    if (status == RegStatus::kSuccess) {
        *result = newHandle(key.id, access, base.depth + names.size());
    }
    return status;
}

RegStatus SqliteHive::createKey(HiveKey parent, std::string_view subKey, RegAccess access,
                                HiveKey* result, bool* created) {
    OpenHandle base{};
    std::vector<std::string> names;
    if (auto st = resolveFor(result, parent, subKey, &base, &names); st != RegStatus::kSuccess) {
        return st;
    }
    // Outside a batch, a key is found or made in one write transaction when no other program
    // is writing. When one is (Lyrano, or a long import), a key that is there is opened as
    // openKey opens it, without the write lock: only a key that must be made waits for it.
    // A batch that writes holds the lock already.
    if (!connection_.inWriteBatch()) {
        if (!connection_.readOnly()) {
            struct WaitAgainAfter {
                SqliteHiveConnection& connection;
                ~WaitAgainAfter() { connection.waitForLock(true); }
            } noWait{connection_};
            connection_.waitForLock(false);
            if (const RegStatus st = findOrMakeKey(base, names, access, result, created);
                st != RegStatus::kBusy) {
                return st;
            }
        }
        if (const RegStatus st = openFound(base, names, access, result);
            st != RegStatus::kNotFound) {
            if (st == RegStatus::kSuccess && created) {
                *created = false;
            }
            return st;
        }
    }
    return findOrMakeKey(base, names, access, result, created);
}

RegStatus SqliteHive::findOrMakeKey(const OpenHandle& base, const std::vector<std::string>& names,
                                    RegAccess access, HiveKey* result, bool* created) {
    KeyRow key{};
    bool isNew = false;
    // In a batch, making one key is one statement (its parent is counted when the batch is
    // kept); a path of several may make several.
    const Writes writes =
        connection_.inWriteBatch() && names.size() == 1 ? Writes::kOneStatement : Writes::kSeveral;
    const RegStatus status = transact(writes, [&]() -> RegStatus {
        madeUnder_.clear();
        auto row = liveRow(base);
        if (!row) {
            return RegStatus::kKeyDeleted;
        }
        // Whether row->subkeys is known: childRow does not read it.
        bool counted = true;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string fold = foldCase(names[i]);
            // A key with no subkeys has none to look up, as a key just made.
            std::optional<KeyRow> child;
            if (!counted || row->subkeys > 0) {
                child = childRow(row->id, fold);
            }
            if (child) {
                row = child;
                counted = false;
                continue;
            }
            // Creating a key is the parent's business: it must let keys be made below it, and
            // a handle on it must have been opened for that.
            if (checkGranted(row->rights, kKeyCreateSubKey) != RegStatus::kSuccess ||
                (row->id == base.keyId && (base.access & kKeyCreateSubKey) == 0)) {
                return RegStatus::kAccessDenied;
            }
            if (base.depth + names.size() > kMaxKeyDepth) {
                return RegStatus::kInvalidParameter;
            }
            row = KeyRow{insertKey(row->id, names[i], fold), kKeyAllAccess, 0};
            counted = true;
            isNew = i + 1 == names.size();
        }
        key = *row;
        return checkGranted(key.rights, access);
    });
    if (status == RegStatus::kSuccess && !batches_.empty()) {
        for (const std::int64_t above : madeUnder_) {
            ++batches_.back().uncounted[above];
        }
    }
    if (status == RegStatus::kSuccess) {
        *result = newHandle(key.id, access, base.depth + names.size());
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
    connection_.letGo();
    return RegStatus::kSuccess;
}

RegStatus SqliteHive::queryInfoKey(HiveKey key, HiveKeyInfo* info) {
    OpenHandle handle{};
    if (auto st = handleFor(key, kKeyQueryValue, &handle); st != RegStatus::kSuccess) {
        return st;
    }
    HiveKeyInfo found{};
    const RegStatus status = transact(Writes::kNone, [&] {
        const auto row = liveRow(handle);
        if (!row) {
            return RegStatus::kKeyDeleted;
        }
        const auto longest = [&](Sql which, std::uint32_t* count) {
            std::uint32_t most = 0;
            Query q = connection_.query(which);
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
    const RegStatus status = transact(Writes::kNone, [&] {
        const auto row = liveRow(handle);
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
            Query q = connection_.query(index == 0 ? Sql::kFirstChild : Sql::kLastChild);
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
    return transact(Writes::kSeveral, [&] {
        KeyRow key{};
        std::int64_t above = 0;
        if (auto st = walk(base, names, &key, &above); st != RegStatus::kSuccess) {
            return st;
        }
        if (key.id == kRootId) {
            return RegStatus::kAccessDenied;
        }
        if (names.empty()) {
            Query q = connection_.query(Sql::kKeyParent);
            q.bind(1, key.id);
            above = q.step() ? q.integer(0) : 0;
        }
        if (checkGranted(key.rights, kDelete) != RegStatus::kSuccess) {
            return RegStatus::kAccessDenied;
        }
        if (keyRow(key.id)->subkeys > 0) {
            return RegStatus::kAccessDenied;
        }
        forgetRecentRows();
        connection_.query(Sql::kDeleteKeyValues).bind(1, key.id).run();
        connection_.query(Sql::kDeleteKey).bind(1, key.id).run();
        connection_.query(Sql::kCountSubkey).bind(1, above).bind(2, std::int64_t{-1}).run();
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
    if (data.size() > kMaxValueSize) {
        return RegStatus::kInvalidParameter;
    }
    if (connection_.readOnly()) {
        return RegStatus::kAccessDenied;
    }
    const std::string fold = foldCase(name);
    return transact(Writes::kOneStatement, [&] {
        if (!liveRow(handle)) {
            return RegStatus::kKeyDeleted;
        }
        connection_.query(Sql::kPutValue)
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
    const RegStatus status = transact(Writes::kNone, [&] {
        if (!liveRow(handle)) {
            return RegStatus::kKeyDeleted;
        }
        Query q = connection_.query(which);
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
    const RegStatus status = transact(Writes::kNone, [&] {
        if (!liveRow(handle)) {
            return RegStatus::kKeyDeleted;
        }
        const auto& folds = listing(valueNames_, handle.keyId, Sql::kValuesInOrder);
        if (index >= folds.size()) {
            return RegStatus::kNoMoreItems;
        }
        Query q = connection_.query(Sql::kQueryValue);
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

RegStatus SqliteHive::listSubkeys(HiveKey key, std::vector<std::string>* names) {
    OpenHandle handle{};
    if (auto st = handleFor(key, kKeyEnumerateSubKeys, &handle); st != RegStatus::kSuccess) {
        return st;
    }
    std::vector<std::string> found;
    const RegStatus status = transact(Writes::kNone, [&] {
        if (!current(handle)) {
            return RegStatus::kKeyDeleted;
        }
        {
            Query q = connection_.query(Sql::kChildrenInOrder);
            q.bind(1, handle.keyId);
            while (q.step()) {
                found.push_back(q.text(0));
            }
        }
        // Only a key with nothing to list may be one that was deleted.
        return !found.empty() || keyRow(handle.keyId) ? RegStatus::kSuccess
                                                      : RegStatus::kKeyDeleted;
    });
    if (status == RegStatus::kSuccess && names) {
        *names = std::move(found);
    }
    return status;
}

RegStatus SqliteHive::listValues(HiveKey key, std::vector<HiveValue>* values) {
    OpenHandle handle{};
    if (auto st = handleFor(key, kKeyQueryValue, &handle); st != RegStatus::kSuccess) {
        return st;
    }
    std::vector<HiveValue> found;
    const RegStatus status = transact(Writes::kNone, [&] {
        if (!current(handle)) {
            return RegStatus::kKeyDeleted;
        }
        {
            Query q = connection_.query(Sql::kValuesWithDataInOrder);
            q.bind(1, handle.keyId);
            while (q.step()) {
                found.push_back(valueOf(q));
            }
        }
        // Only a key with nothing to list may be one that was deleted.
        return !found.empty() || keyRow(handle.keyId) ? RegStatus::kSuccess
                                                      : RegStatus::kKeyDeleted;
    });
    if (status == RegStatus::kSuccess && values) {
        *values = std::move(found);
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
    const RegStatus status = transact(Writes::kNone, [&] {
        if (!liveRow(handle)) {
            return RegStatus::kKeyDeleted;
        }
        return childRow(handle.keyId, foldCase(names.front()), &found) ? RegStatus::kSuccess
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
    return transact(Writes::kOneStatement, [&] {
        if (!liveRow(handle)) {
            return RegStatus::kKeyDeleted;
        }
        connection_.query(Sql::kDeleteValue)
            .bind(1, handle.keyId)
            .bind(2, std::string_view(fold))
            .run();
        return connection_.changes() > 0 ? RegStatus::kSuccess : RegStatus::kNotFound;
    });
}

RegStatus SqliteHive::setKeyRights(HiveKey key, RegAccess granted) {
    OpenHandle handle{};
    if (auto st = handleFor(key, kReadControl | kWriteDac, &handle); st != RegStatus::kSuccess) {
        return st;
    }
    if (handle.keyId == kRootId || connection_.readOnly()) {
        return RegStatus::kAccessDenied;
    }
    return transact(Writes::kOneStatement, [&] {
        if (!liveRow(handle)) {
            return RegStatus::kKeyDeleted;
        }
        forgetRecentRows();
        connection_.query(Sql::kSetRights)
            .bind(1, handle.keyId)
            .bind(2, std::int64_t{granted & kKeyAllAccess})
            .run();
        return RegStatus::kSuccess;
    });
}

}  // namespace lreset
