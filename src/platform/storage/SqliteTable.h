// Tables that other platform services (analytics, notifications) keep in the
// preference store's database, so they share its file, its durability and
// its damaged-file handling: the connection runs in WAL mode with
// synchronous=FULL and every statement outside an explicit transaction is its
// own committed transaction, so a write that has returned survives a kill.
//
// Main thread only, like the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace rv {

struct TableLayout {
    std::string_view name;    // e.g. "analytics_events"
    std::string_view create;  // CREATE TABLE <name>(...)
    std::string_view probe;   // a SELECT naming every column we read, LIMIT 0
};

// Makes sure the table exists with the columns we use. A missing table is
// created; one the probe cannot read (another layout, damaged) is renamed
// "<name>_damaged_YYYYMMDD_HHMMSS" (never over an earlier one), logged
// under `tag`, and a fresh table created. False, logged, when no usable
// table could be made. `movedAside` receives the kept table's name.
bool EnsureTable(sqlite3* db, const TableLayout& layout, std::string_view tag,
                 std::string* movedAside = nullptr);

// One prepared statement, finalised when it goes. Bind positions count from 1.
class SqlStatement {
public:
    SqlStatement(sqlite3* db, std::string_view sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    [[nodiscard]] bool ok() const { return stmt_ != nullptr; }
    SqlStatement& Bind(int index, std::int64_t value);
    SqlStatement& Bind(int index, std::string_view text);
    SqlStatement& BindNull(int index);
    // Steps once: true while a row is there (read it with the Column calls).
    [[nodiscard]] bool Row();
    // Runs a statement that yields no rows; false (error kept) on failure.
    bool Run();
    [[nodiscard]] std::int64_t Int(int column) const;
    [[nodiscard]] std::optional<std::int64_t> OptionalInt(int column) const;
    [[nodiscard]] std::string Text(int column) const;
    // The error of the latest step or prepare, empty when none.
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string error_;
};

// Rows the latest statement on `db` changed.
[[nodiscard]] int ChangedRows(sqlite3* db);

}  // namespace rv
