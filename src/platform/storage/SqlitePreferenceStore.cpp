#include "platform/storage/SqlitePreferenceStore.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>

namespace rv {
namespace {

namespace fs = std::filesystem;

// Stamped into the file header so another program's database is never taken
// for ours, and so a future layout can be told apart.
constexpr int kApplicationId = 0x52617276;  // "Rarv"
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;

enum class Kind { Int = 1, Float = 2, String = 3 };

const char* KindName(int kind) {
    switch (kind) {
        case 1:
            return "an integer";
        case 2:
            return "a float";
        case 3:
            return "a string";
        default:
            return "an unknown type";
    }
}

// Runs inside the transaction that found the file empty.
constexpr const char* kCreateSchema =
    "CREATE TABLE prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK (kind IN (1, 2, 3)),"
    " value NOT NULL"
    ") WITHOUT ROWID;"
    "PRAGMA application_id = 1382118006;"
    "PRAGMA user_version = 1;";
static_assert(kApplicationId == 1382118006 && kSchemaVersion == 1,
              "keep kCreateSchema in step with the header constants");

constexpr const char* kGetSql = "SELECT kind, value FROM prefs WHERE key = ?1";
constexpr const char* kSetSql =
    "INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kHasSql = "SELECT 1 FROM prefs WHERE key = ?1";
constexpr const char* kClearSql = "DELETE FROM prefs";

// Outcome of trying to use a file: fine, unusable content (move it aside and
// start again), or a failure that a fresh file would not fix (I/O, locks).
enum class OpenStatus { Ok, Unusable, Failed };

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // An empty view may carry a null pointer, which SQLite would bind as NULL.
    const char* data = text.data() != nullptr ? text.data() : "";
    sqlite3_bind_text(stmt, index, data, static_cast<int>(text.size()), SQLITE_STATIC);
}

// Runs a statement that yields one integer; rc receives SQLite's result.
int QueryInt(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    int value = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_int(stmt, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return value;
}

// "ok", or the first problem the quick integrity check reports.
std::string QuickCheck(sqlite3* db, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
    std::string result;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            std::replace(result.begin(), result.end(), '\n', ' ');  // one log line
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return result;
}

std::string LocalStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path out = file;
    out += suffix;
    return out;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Renames the store file and its journal files to a name not used before.
// Returns the new name of the store file, or empty when it could not move.
fs::path MoveAside(const fs::path& file) {
    const std::string base = file.string() + ".damaged-" + LocalStamp();
    fs::path aside = base;
    for (int n = 2; Exists(aside) || Exists(WithSuffix(aside, "-wal")) ||
                    Exists(WithSuffix(aside, "-journal"));
         ++n) {
        aside = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        LogError("<PREFS> Could not move ", file.string(), " aside: ", ec.message());
        return {};
    }
    for (const char* companion : {"-wal", "-journal"}) {
        fs::path from = WithSuffix(file, companion);
        if (Exists(from)) {
            fs::rename(from, WithSuffix(aside, companion), ec);
            if (ec) {
                LogError("<PREFS> Could not move ", from.string(), " aside: ", ec.message());
            }
        }
    }
    // The shared-memory index is rebuilt from the files; it holds no data.
    fs::remove(WithSuffix(file, "-shm"), ec);
    return aside;
}

}  // namespace

struct SqlitePreferenceStore::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* clear = nullptr;

    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db() {
        for (sqlite3_stmt* stmt : {get, set, has, clear}) {
            sqlite3_finalize(stmt);
        }
        sqlite3_close_v2(db);
    }

    [[nodiscard]] std::string Error() const { return db != nullptr ? sqlite3_errmsg(db) : "?"; }

    bool Prepare() {
        const std::pair<sqlite3_stmt**, const char*> all[] = {
            {&get, kGetSql}, {&set, kSetSql}, {&has, kHasSql}, {&clear, kClearSql}};
        for (auto [stmt, sql] : all) {
            if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) !=
                SQLITE_OK) {
                return false;
            }
        }
        return true;
    }

    // Durable commits: WAL survives a killed process, FULL survives power loss.
    int Configure() {
        // Switching to WAL needs the file to itself. When another first start
        // holds the write lock while this one reads, SQLite answers "busy" at
        // once rather than wait (waiting could deadlock), so wait here.
        int rc = SQLITE_BUSY;
        for (int waited = 0; waited <= kBusyTimeoutMs && (rc & 0xff) == SQLITE_BUSY; waited += 10) {
            rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
            if ((rc & 0xff) == SQLITE_BUSY) {
                sqlite3_sleep(10);
            }
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        }
        return rc;
    }
};

namespace {

using Db = SqlitePreferenceStore::Db;

OpenStatus Status(Db& d, int rc, std::string& reason, std::string_view what = "") {
    if (rc == SQLITE_OK) {
        return OpenStatus::Ok;
    }
    reason = Str(what, d.Error());
    return IsDamage(rc) ? OpenStatus::Unusable : OpenStatus::Failed;
}

// With the write lock held: reads the header and, on an empty file, creates
// the schema. One transaction, so a second start on the same folder sees
// either nothing or the whole schema, never a half-made store.
OpenStatus CheckOrCreate(Db& d, std::string& reason) {
    int rc = SQLITE_OK;
    int appId = QueryInt(d.db, "PRAGMA application_id", rc);
    int version = rc == SQLITE_OK ? QueryInt(d.db, "PRAGMA user_version", rc) : 0;
    int objects = rc == SQLITE_OK ? QueryInt(d.db, "SELECT count(*) FROM sqlite_master", rc) : 0;
    if (rc != SQLITE_OK) {
        return Status(d, rc, reason);
    }
    if (appId == 0 && version == 0 && objects == 0) {
        rc = sqlite3_exec(d.db, kCreateSchema, nullptr, nullptr, nullptr);
        return Status(d, rc, reason, "cannot create the store: ");
    }
    if (appId != kApplicationId) {
        reason = Str("not a preference store of this game (application id ", appId, ")");
        return OpenStatus::Unusable;
    }
    if (version != kSchemaVersion) {
        reason = Str("store layout version ", version, ", expected ", kSchemaVersion);
        return OpenStatus::Unusable;
    }
    // Our header but not a table our statements can use: a store we cannot read.
    for (const char* sql : {kGetSql, kSetSql, kHasSql, kClearSql}) {
        sqlite3_stmt* probe = nullptr;
        rc = sqlite3_prepare_v2(d.db, sql, -1, &probe, nullptr);
        sqlite3_finalize(probe);
        if (rc != SQLITE_OK) {
            reason = "unexpected store layout: " + d.Error();
            return IsDamage(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenStatus::Unusable
                                                               : OpenStatus::Failed;
        }
    }
    std::string check = QuickCheck(d.db, rc);
    if (rc != SQLITE_OK) {
        return Status(d, rc, reason);
    }
    if (check != "ok") {
        reason = "integrity check failed: " + check;
        return OpenStatus::Unusable;
    }
    return OpenStatus::Ok;
}

// Looks at the file before changing anything in it, so another program's
// database, or a store we cannot read, is moved aside exactly as it was.
OpenStatus Inspect(Db& d, std::string& reason) {
    // IMMEDIATE takes the write lock at once (waiting out the busy timeout),
    // so two first starts cannot both find the file empty.
    int rc = sqlite3_exec(d.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_BUSY) {
            reason =
                "the store is locked by another process (is the game already running "
                "on this data folder?)";
            return OpenStatus::Failed;
        }
        if ((rc & 0xff) == SQLITE_READONLY) {
            reason =
                "the store cannot be written (check the file and its -wal and -shm "
                "files): " +
                d.Error();
            return OpenStatus::Failed;
        }
        return Status(d, rc, reason);
    }
    OpenStatus status = CheckOrCreate(d, reason);
    rc = sqlite3_exec(d.db, status == OpenStatus::Ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr,
                      nullptr);
    if (status != OpenStatus::Ok) {
        return status;
    }
    if (rc != SQLITE_OK) {
        return Status(d, rc, reason, "cannot create the store: ");
    }
    if (OpenStatus s = Status(d, d.Configure(), reason); s != OpenStatus::Ok) {
        return s;
    }
    // SQLite falls back to read-only when it cannot use its side files (a
    // "-shm" that is a folder, say); a store that drops every write is no store.
    if (sqlite3_db_readonly(d.db, "main") == 1) {
        reason =
            "the store opened read-only (check the permissions of the file and of its "
            "-wal and -shm files)";
        return OpenStatus::Failed;
    }
    return OpenStatus::Ok;
}

OpenStatus TryOpen(const fs::path& file, std::unique_ptr<Db>& out, std::string& reason) {
    auto d = std::make_unique<Db>();
    int rc =
        sqlite3_open_v2(file.c_str(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = d->Error();
        return OpenStatus::Failed;
    }
    sqlite3_extended_result_codes(d->db, 1);
    sqlite3_busy_timeout(d->db, kBusyTimeoutMs);
    OpenStatus status = Inspect(*d, reason);
    if (status != OpenStatus::Ok) {
        return status;
    }
    if (!d->Prepare()) {
        reason = "cannot prepare the store's statements: " + d->Error();
        return OpenStatus::Failed;
    }
    out = std::move(d);
    return OpenStatus::Ok;
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const fs::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
    }
    std::unique_ptr<Db> db;
    std::string reason;
    OpenStatus status = TryOpen(file, db, reason);
    fs::path aside;
    if (status == OpenStatus::Unusable) {
        LogError("<PREFS> Store ", file.string(), " cannot be used (", reason,
                 "); keeping it aside and starting an empty store");
        aside = MoveAside(file);
        if (aside.empty()) {
            return nullptr;
        }
        LogError("<PREFS> Damaged store kept as ", aside.string());
        status = TryOpen(file, db, reason);
    }
    if (status != OpenStatus::Ok) {
        LogError("<PREFS> Cannot open store ", file.string(), ": ", reason);
        return nullptr;
    }
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(file, std::move(db)));
    store->movedAside_ = aside;
    return store;
}

SqlitePreferenceStore::SqlitePreferenceStore(fs::path file, std::unique_ptr<Db> db)
    : file_(std::move(file)), db_(std::move(db)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

namespace {

// Steps a read of one key. Returns the statement positioned on the value when
// the key holds one of the wanted kind and SQLite type, else nullptr (logged
// when the value is there but unreadable). The caller resets the statement.
sqlite3_stmt* FindValue(Db& d, std::string_view key, Kind wanted, int sqliteType) {
    sqlite3_stmt* stmt = d.get;
    BindText(stmt, 1, key);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
        return nullptr;
    }
    if (rc != SQLITE_ROW) {
        LogError("<PREFS> Could not read \"", key, "\": ", d.Error());
        return nullptr;
    }
    int kind = sqlite3_column_int(stmt, 0);
    if (kind != static_cast<int>(wanted)) {
        LogWarning("<PREFS> \"", key, "\" holds ", KindName(kind), ", not ",
                   KindName(static_cast<int>(wanted)), "; using the default");
        return nullptr;
    }
    if (sqlite3_column_type(stmt, 1) != sqliteType) {
        LogError("<PREFS> \"", key, "\" holds an unreadable value; using the default");
        return nullptr;
    }
    return stmt;
}

void Done(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

template <typename BindValue>
void Write(Db& d, std::string_view key, Kind kind, BindValue bindValue) {
    sqlite3_stmt* stmt = d.set;
    BindText(stmt, 1, key);
    sqlite3_bind_int(stmt, 2, static_cast<int>(kind));
    bindValue(stmt);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        LogError("<PREFS> Could not save \"", key, "\": ", d.Error());
    }
    Done(stmt);
}

}  // namespace

int SqlitePreferenceStore::GetInt(std::string_view key, int def) const {
    int value = def;
    if (sqlite3_stmt* stmt = FindValue(*db_, key, Kind::Int, SQLITE_INTEGER)) {
        sqlite3_int64 stored = sqlite3_column_int64(stmt, 1);
        if (stored < std::numeric_limits<int>::min() || stored > std::numeric_limits<int>::max()) {
            LogError("<PREFS> \"", key, "\" holds an out-of-range integer; using the default");
        } else {
            value = static_cast<int>(stored);
        }
    }
    Done(db_->get);
    return value;
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value) {
    Write(*db_, key, Kind::Int, [value](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value); });
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float def) const {
    float value = def;
    if (sqlite3_stmt* stmt = FindValue(*db_, key, Kind::Float, SQLITE_FLOAT)) {
        value = static_cast<float>(sqlite3_column_double(stmt, 1));
    }
    Done(db_->get);
    return value;
}

void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        LogError("<PREFS> Refused to store NaN under \"", key, "\"");
        return;
    }
    Write(*db_, key, Kind::Float, [value](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, value); });
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view def) const {
    std::string value(def);
    if (sqlite3_stmt* stmt = FindValue(*db_, key, Kind::String, SQLITE_TEXT)) {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, 1));
        int size = sqlite3_column_bytes(stmt, 1);
        value.assign(text != nullptr ? text : "", static_cast<size_t>(size));
    }
    Done(db_->get);
    return value;
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
    Write(*db_, key, Kind::String, [value](sqlite3_stmt* s) { BindText(s, 3, value); });
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
    sqlite3_stmt* stmt = db_->has;
    BindText(stmt, 1, key);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        LogError("<PREFS> Could not read \"", key, "\": ", db_->Error());
    }
    Done(stmt);
    return rc == SQLITE_ROW;
}

void SqlitePreferenceStore::DeleteAll() {
    if (sqlite3_step(db_->clear) != SQLITE_DONE) {
        LogError("<PREFS> Could not erase the store: ", db_->Error());
    }
    Done(db_->clear);
}

sqlite3* SqlitePreferenceStore::Connection() const {
    return db_->db;
}

}  // namespace rv
