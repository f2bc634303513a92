// SPDX-License-Identifier: MIT
// SqliteStatements: every statement a hive's call runs, written against the newest layout
// (HiveLayout.h), all prepared at once on a connection; with the plumbing around SQLite that the
// hive's files share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Hive.h"
#include "HiveLayout.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lreset {

// An SQLite failure inside a call; caught once, where the call's transaction ends.
struct SqlFailure {
    int code;
};

// Connections and statements are owned: a connection is closed (sqlite3_close_v2) and a
// statement finalized when its owner goes.
struct SqliteConnectionCloser {
    void operator()(sqlite3* db) const;
};
struct SqliteStatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteConnectionCloser>;
using SqliteStatementPtr = std::unique_ptr<sqlite3_stmt, SqliteStatementFinalizer>;

// Prepares `sql` on `db` with SQLite's prepare `flags`; *rc receives SQLite's result, and the
// statement is null unless it is SQLITE_OK.
SqliteStatementPtr prepareStatement(sqlite3* db, const char* sql, int* rc, unsigned flags = 0);

// The status a call fails with for SQLite's result `code` (and the system's errno behind it).
RegStatus statusOf(int code, int systemErrno = 0);
// SQLite's failure in the words of someone who keeps settings, not databases.
std::string plainWords(int code, int systemErrno);
std::string plainWords(sqlite3* db, int code);

// The integer a pragma such as user_version reads; nothing when it cannot be read.
std::optional<std::int64_t> pragmaValue(sqlite3* db, const char* name);

// Makes a new hive's tables in `db`, an empty database, as `layout` says, then switches it to a
// write-ahead log: SQLITE_OK, or SQLite's failure (SQLITE_FULL when SQLite stayed in its old
// journal mode).
int writeSchema(sqlite3* db, const HiveLayout& layout);

class SqliteStatements {
  public:
    // The statements a hive runs, one of each.
    enum class Sql : int {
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
        kValuesWithDataInOrder,
        kLastSequence,
        kQueryValue,
        kPutValue,
        kDeleteValue,
        kCount
    };
    class Query;

    // Prepares every statement on `db`, all at once, which also proves that the tables are a
    // hive's. On a failure none is kept and *failure receives SQLite's message.
    bool prepare(sqlite3* db, std::string* failure);
    // Finalizes them all, as a connection must see before it closes.
    void clear();

    // The statement `which` for one use; thrown as an SqlFailure when none is prepared.
    Query query(Sql which);

  private:
    std::array<SqliteStatementPtr, static_cast<std::size_t>(Sql::kCount)> statements_;
};

// One use of a prepared statement: binds, steps, reads columns, and resets it afterwards so the
// statement can be used again and holds no read lock. A failure is thrown as an SqlFailure.
class SqliteStatements::Query {
  public:
    explicit Query(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int index, std::int64_t value);
    Query& bind(int index, std::string_view text);
    // A zero-length blob, not NULL, for no bytes. The bytes are not copied: they must last as
    // long as the query, since a value may be as large as the hive allows and SQLite makes a
    // copy of its own for the row.
    Query& bind(int index, std::span<const std::uint8_t> bytes);

    // True while a row is there to read.
    bool step();
    void run() { step(); }

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::vector<std::uint8_t> blob(int column) const;

  private:
    void check(int rc) const;
    sqlite3_stmt* stmt_;
};

}  // namespace lreset
