/*
 * Checks or rebuilds a named table and wraps single SQLite statements. EnsureTable looks the table
 * up, probes its columns, renames an unreadable one and then runs the layout's CREATE. An
 * SqlStatement is prepared on construction, bound, stepped with Row or Run and read by column. A
 * failed prepare leaves its handle null, which the bind, step and read methods test, so a chain of
 * calls ends in false with the reason in error().
 */
#include "platform/storage/SqliteTable.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <ctime>

namespace rv {
namespace {

std::string LocalStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &local);
    return buf;
}

bool TableExists(sqlite3* db, std::string_view name) {
    SqlStatement q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    return q.ok() && q.Bind(1, name).Row();
}

// Only prepares the SELECT: SQLite resolves table and column names at that point, so a missing
// column fails here without any row being read.
bool Probe(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK;
}

// Writes error only on failure, so EnsureTable can tell a failed CREATE from a failed probe by
// whether it is empty. SQLite allocates the message, so it is copied before being freed.
bool Exec(sqlite3* db, const std::string& sql, std::string& error) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        error = message != nullptr ? message : sqlite3_errstr(rc);
    }
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// Table names are ours (constants), never outside input; quoted all the same.
std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

}  // namespace

bool EnsureTable(sqlite3* db, const TableLayout& layout, std::string_view tag,
                 std::string* movedAside) {
    if (db == nullptr) {
        return false;
    }
    std::string error;
    if (TableExists(db, layout.name)) {
        if (Probe(db, layout.probe)) {
            return true;
        }
        // The stamp counts whole seconds, so two renames in one second would collide; a taken base
        // name gets _2, then _3.
        const std::string base = Str(layout.name, "_damaged_", LocalStamp());
        std::string aside = base;
        for (int n = 2; TableExists(db, aside); ++n) {
            aside = Str(base, "_", n);
        }
        LogError(tag, " Table ", layout.name, " cannot be used (", sqlite3_errmsg(db),
                 "); keeping it as ", aside, " and starting a fresh one");
        if (!Exec(db, Str("ALTER TABLE ", Quoted(layout.name), " RENAME TO ", Quoted(aside)),
                  error)) {
            LogError(tag, " Could not keep ", layout.name, " aside: ", error);
            return false;
        }
        if (movedAside != nullptr) {
            *movedAside = aside;
        }
    }
    // If this fails after a rename, the old rows stay under the aside name, and the next call
    // finds no table and goes straight to CREATE.
    if (!Exec(db, std::string(layout.create), error) || !Probe(db, layout.probe)) {
        LogError(tag, " Cannot create table ", layout.name, ": ",
                 error.empty() ? sqlite3_errmsg(db) : error);
        return false;
    }
    return true;
}

SqlStatement::SqlStatement(sqlite3* db, std::string_view sql) : db_(db) {
    if (db_ == nullptr) {
        error_ = "no database";
        return;
    }
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        error_ = sqlite3_errmsg(db_);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqlStatement::~SqlStatement() {
    sqlite3_finalize(stmt_);
}

SqlStatement& SqlStatement::Bind(int index, std::int64_t value) {
    if (stmt_ != nullptr) {
        sqlite3_bind_int64(stmt_, index, value);
    }
    return *this;
}

SqlStatement& SqlStatement::Bind(int index, std::string_view text) {
    if (stmt_ != nullptr) {
        // An empty view may carry a null pointer, which SQLite would bind as NULL.
        const char* data = text.data() != nullptr ? text.data() : "";
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's view may end right after
        // this call.
        sqlite3_bind_text(stmt_, index, data, static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

SqlStatement& SqlStatement::BindNull(int index) {
    if (stmt_ != nullptr) {
        sqlite3_bind_null(stmt_, index);
    }
    return *this;
}

bool SqlStatement::Row() {
    if (stmt_ == nullptr) {
        return false;
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    // False covers both the end of the rows and a failure; only the failure sets error_.
    if (rc != SQLITE_DONE) {
        error_ = sqlite3_errmsg(db_);
    }
    return false;
}

bool SqlStatement::Run() {
    if (stmt_ == nullptr) {
        return false;
    }
    int rc = sqlite3_step(stmt_);
    // A returned row also counts as success, though its data is ignored here.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        error_ = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::int64_t SqlStatement::Int(int column) const {
    return stmt_ != nullptr ? sqlite3_column_int64(stmt_, column) : 0;
}

// Int reads NULL as 0; this keeps the two apart. Columns count from 0, unlike bind positions.
std::optional<std::int64_t> SqlStatement::OptionalInt(int column) const {
    if (stmt_ == nullptr || sqlite3_column_type(stmt_, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return sqlite3_column_int64(stmt_, column);
}

std::string SqlStatement::Text(int column) const {
    if (stmt_ == nullptr) {
        return {};
    }
    const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    // The explicit size keeps embedded zero bytes; NULL and zero-length values both come back as
    // an empty string.
    int size = sqlite3_column_bytes(stmt_, column);
    return text != nullptr ? std::string(text, static_cast<size_t>(size)) : std::string();
}

// SQLite counts INSERT, UPDATE and DELETE here; a SELECT leaves the earlier count standing.
int ChangedRows(sqlite3* db) {
    return db != nullptr ? sqlite3_changes(db) : 0;
}

}  // namespace rv
