// SPDX-License-Identifier: MIT
// SqliteStatements: the hive's SQL (its schema and the text of every statement), preparing and
// running it, and SQLite's result codes in the hive's terms.
#include "SqliteStatements.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace lreset {
namespace {

using Sql = SqliteStatements::Sql;

// The text of each statement, in the order of Sql.
constexpr std::array<const char*, static_cast<std::size_t>(Sql::kCount)> kStatements = {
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
    "SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY seq",
    "SELECT coalesce(max(seq), 0) FROM key_values WHERE key = ?1",
    "SELECT name, type, data FROM key_values WHERE key = ?1 AND fold = ?2",
    // Replacing keeps the value's place in the creation order and its first spelling.
    "INSERT INTO key_values(key, fold, seq, name, type, data) VALUES (?1, ?2, ?6, ?3, ?4, ?5) "
    "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM key_values WHERE key = ?1 AND fold = ?2",
};

// One text for each of Sql's statements: a statement added to Sql without its text would be
// prepared from nothing.
constexpr bool everyStatementWritten() {
    // The array's length is fixed by Sql::kCount, so a missing text leaves a trailing nullptr that
    // this compile-time scan catches, while one text too many already fails to compile.
    for (const char* text : kStatements) {
        if (text == nullptr) {
            return false;
        }
    }
    return true;
}
static_assert(everyStatementWritten(), "every statement of Sql has its text in kStatements");

// The SQL that makes a new hive of `layout`.
std::string schemaSql(const HiveLayout& layout) {
    // sqlite3_mprintf fills layout.schema's format with the application id, the layout's version
    // and the all-access rights; the unique_ptr returns the buffer to sqlite3_free on every path,
    // and a null result means it could not allocate.
    const std::unique_ptr<char, void (*)(void*)> sql(
        sqlite3_mprintf(layout.schema, kHiveApplicationId, layout.version(), kKeyAllAccess),
        &sqlite3_free);
    if (!sql) {
        throw std::bad_alloc();
    }
    // The std::string copies the text before `sql` frees its buffer.
    return sql.get();
}

// The switch to a write-ahead log is a new hive's last change, made whole in the header. SQLite
// answers the mode it is in, which stays the old one when the switch fails.
int switchToWal(sqlite3* db) {
    int rc = SQLITE_OK;
    // Setting journal_mode answers with the mode now in force, so the answer is read as a row.
    const SqliteStatementPtr wal = prepareStatement(db, "PRAGMA journal_mode = WAL", &rc);
    if (rc != SQLITE_OK) {
        return rc;
    }
    const int step = sqlite3_step(wal.get());
    // Anything but a row, such as SQLITE_BUSY, is passed on as SQLite's own code.
    if (step != SQLITE_ROW) {
        return step;
    }
    const unsigned char* mode = sqlite3_column_text(wal.get(), 0);
    // A mode other than "wal" means the switch did not take; SQLITE_FULL makes statusOf report
    // kDiskFull.
    if (mode == nullptr || std::strcmp(reinterpret_cast<const char*>(mode), "wal") != 0) {
        return SQLITE_FULL;
    }
    return SQLITE_OK;
}

}  // namespace

void SqliteConnectionCloser::operator()(sqlite3* db) const {
    // unique_ptr calls this only for a non-null connection.
    sqlite3_close_v2(db);
}

void SqliteStatementFinalizer::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

SqliteStatementPtr prepareStatement(sqlite3* db, const char* sql, int* rc, unsigned flags) {
    sqlite3_stmt* raw = nullptr;
    *rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
    // The statement is owned before rc is checked, and it is dropped on failure, so a caller sees
    // null whenever *rc is not SQLITE_OK.
    SqliteStatementPtr stmt(raw);
    if (*rc != SQLITE_OK) {
        stmt.reset();
    }
    return stmt;
}

RegStatus statusOf(int code, int systemErrno) {
    // Extended codes keep the primary code in the low byte, so SQLITE_IOERR_WRITE (10 | 3 << 8 =
    // 778) masks to SQLITE_IOERR (10). The errno is tested first, so a write that failed with
    // ENOSPC behind an I/O error is still reported as a full disk.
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
        case SQLITE_INTERRUPT:
            return RegStatus::kCancelled;
        default:
            // Every other code, including SQLITE_IOERR, SQLITE_CANTOPEN, SQLITE_NOMEM and the
            // SQLITE_MISUSE that query() throws, counts as a failed hive I/O.
            return RegStatus::kHiveIoFailed;
    }
}

std::string plainWords(int code, int systemErrno) {
    // Going through statusOf keeps both functions in agreement about what counts as a full disk.
    if (statusOf(code, systemErrno) == RegStatus::kDiskFull) {
        return "the disk is full";
    }
    // EROFS is tested before the switch, so it wins over the vaguer words SQLITE_READONLY would
    // give.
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
    // For any other code the system's message is preferred when an errno is known, else SQLite's
    // text for the code.
    if (systemErrno != 0) {
        return std::strerror(systemErrno);
    }
    return sqlite3_errstr(code);
}

std::string plainWords(sqlite3* db, int code) {
    // A null connection has no errno to ask for, so 0 selects the words for the code alone.
    return plainWords(code, db ? sqlite3_system_errno(db) : 0);
}

std::optional<std::int64_t> pragmaValue(sqlite3* db, const char* name) {
    const std::string sql = std::string("PRAGMA ") + name;
    int rc = SQLITE_OK;
    const SqliteStatementPtr pragma = prepareStatement(db, sql.c_str(), &rc);
    if (rc != SQLITE_OK || sqlite3_step(pragma.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    return sqlite3_column_int64(pragma.get(), 0);
}

int writeSchema(sqlite3* db, const HiveLayout& layout) {
    // schemaSql may throw std::bad_alloc; sqlite3_exec runs the schema's statements in order and
    // stops at the first failure, and WAL is switched on only once every table is made.
    const int rc = sqlite3_exec(db, schemaSql(layout).c_str(), nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? switchToWal(db) : rc;
}

bool SqliteStatements::prepare(sqlite3* db, std::string* failure) {
    for (std::size_t i = 0; i < kStatements.size(); ++i) {
        int rc = SQLITE_OK;
        // SQLITE_PREPARE_PERSISTENT tells SQLite the statement is kept for many uses; a table or
        // column the database lacks makes preparing fail, which is how this proves the tables are
        // a hive's.
        statements_[i] = prepareStatement(db, kStatements[i], &rc, SQLITE_PREPARE_PERSISTENT);
        if (rc != SQLITE_OK) {
            *failure = sqlite3_errmsg(db);
            // Statements prepared before the failure are finalized, so none is kept.
            clear();
            return false;
        }
    }
    return true;
}

void SqliteStatements::clear() {
    // Resetting each pointer finalizes its statement, after which query() throws SQLITE_MISUSE for
    // any of them.
    for (auto& statement : statements_) {
        statement.reset();
    }
}

SqliteStatements::Query SqliteStatements::query(Sql which) {
    // `which` must be below kCount; the index itself is not checked.
    sqlite3_stmt* stmt = statements_[static_cast<std::size_t>(which)].get();
    // Before prepare() or after clear() the slot is empty, and a use is reported as misuse instead
    // of handing SQLite a null statement.
    if (stmt == nullptr) {
        throw SqlFailure{SQLITE_MISUSE};
    }
    // The Query only borrows the statement, so it must not outlive this object or a clear().
    return Query(stmt);
}

SqliteStatements::Query::~Query() {
    // Resetting ends any unfinished step, letting go of the read lock a half-read SELECT holds;
    // clearing the bindings drops bound copies and the pointer to caller bytes bound with
    // SQLITE_STATIC. The reset's result is ignored, since it repeats an error step() has already
    // thrown.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

SqliteStatements::Query& SqliteStatements::Query::bind(int index, std::int64_t value) {
    // Indexes start at 1 and match the ?1, ?2 parameters of kStatements.
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

SqliteStatements::Query& SqliteStatements::Query::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so a view onto a temporary may be
    // bound; the explicit length needs no NUL terminator.
    check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
}

SqliteStatements::Query& SqliteStatements::Query::bind(int index,
                                                       std::span<const std::uint8_t> bytes) {
    // An empty span's data() may be null, and a null pointer would bind SQL NULL; a static byte
    // with length 0 binds an empty blob instead.
    static constexpr std::uint8_t kNothing = 0;
    check(sqlite3_bind_blob64(stmt_, index, bytes.empty() ? &kNothing : bytes.data(), bytes.size(),
                              SQLITE_STATIC));
    return *this;
}

bool SqliteStatements::Query::step() {
    // SQLITE_ROW means a row is ready and SQLITE_DONE means the statement finished; any other code
    // is thrown for the call's transaction to handle.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        throw SqlFailure{rc};
    }
    return false;
}

std::int64_t SqliteStatements::Query::integer(int column) const {
    // Read only after step() returned true; a NULL column reads as 0.
    return sqlite3_column_int64(stmt_, column);
}

std::string SqliteStatements::Query::text(int column) const {
    // The text pointer is fetched before the byte count, so the count is of that UTF-8 form; NULL
    // gives an empty string.
    const auto* p = sqlite3_column_text(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}

std::vector<std::uint8_t> SqliteStatements::Query::blob(int column) const {
    // SQLite gives a null pointer for a zero-length blob as well as for NULL, and both come back
    // as an empty vector.
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
    return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}

void SqliteStatements::Query::check(int rc) const {
    // Only SQLITE_OK passes; a bind failure such as SQLITE_RANGE, for an index the statement
    // lacks, is thrown.
    if (rc != SQLITE_OK) {
        throw SqlFailure{rc};
    }
}

}  // namespace lreset
