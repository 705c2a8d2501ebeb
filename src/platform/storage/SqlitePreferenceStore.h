// Preference store in one SQLite file (normally prefs.db in the data folder).
//
// Durability: the file runs in WAL mode with synchronous=FULL and every write
// is its own committed transaction, so a write that has returned survives the
// process being killed at any moment (and a power cut), and a kill never
// leaves the file damaged.
//
// A file that cannot be used (damaged, truncated, not a database, or another
// program's database) is renamed aside as "<name>.damaged-YYYYMMDD-HHMMSS"
// (never over an earlier one), reported in the log, and replaced by an empty
// store. Write errors are logged; unreadable values read as the default.
#pragma once

#include "platform/storage/PreferenceStore.h"

#include <filesystem>
#include <memory>

struct sqlite3;

namespace rv {

class SqlitePreferenceStore final : public PreferenceStore {
public:
    // The store's name inside the data folder.
    static constexpr std::string_view kFileName = "prefs.db";

    // Opens or creates the store. nullptr only when no store can be made at
    // that path at all (for example a read-only folder); the reason is logged.
    [[nodiscard]] static std::unique_ptr<SqlitePreferenceStore> Open(
        const std::filesystem::path& file);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    [[nodiscard]] int GetInt(std::string_view key, int def) const override;
    void SetInt(std::string_view key, int value) override;
    [[nodiscard]] float GetFloat(std::string_view key, float def) const override;
    void SetFloat(std::string_view key, float value) override;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view def) const override;
    void SetString(std::string_view key, std::string_view value) override;
    [[nodiscard]] bool HasKey(std::string_view key) const override;
    void DeleteAll() override;

    [[nodiscard]] const std::filesystem::path& File() const { return file_; }
    // Where the damaged file found by Open was moved; empty when none was.
    [[nodiscard]] const std::filesystem::path& MovedAside() const { return movedAside_; }
    // The open database, for the tables other platform services keep in the
    // same file (see SqliteTable.h); never for game code.
    [[nodiscard]] sqlite3* Connection() const;

    struct Db;  // the connection and its prepared statements

private:
    SqlitePreferenceStore(std::filesystem::path file, std::unique_ptr<Db> db);

    std::filesystem::path file_;
    std::filesystem::path movedAside_;
    std::unique_ptr<Db> db_;
};

}  // namespace rv
