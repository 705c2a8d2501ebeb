/*
 * Drives SqlitePreferenceStore against real files in a temporary folder. Most tests put a file
 * into some state, open the store on it, and judge the result by the returned pointer,
 * MovedAside(), the values read back and the captured log lines. The parameterized suite runs one
 * check over many kinds of unusable file and expects the original bytes to be kept beside a
 * working new store. Raw SQLite connections stand in for other programs, and the last test forks
 * real processes to race on one new file.
 */
#include "platform/storage/SqlitePreferenceStore.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <fstream>
#include <optional>
#include <random>
#include <set>

namespace rv {
namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened, so a caller that needs real contents has
// to check for that itself.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The stream is flushed and closed on return, so the store can be opened
// right afterwards.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on the file through a connection of its own, as another program would.
void RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // ASSERT_EQ returns from this helper only. The calling test carries on, with the failure
    // recorded.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message != nullptr ? message : "");
    // message stays null when the SQL succeeds, and sqlite3_free accepts null.
    sqlite3_free(message);
    sqlite3_close(db);
}

// Lists the files that were set aside in this folder. Names ending in "-wal" are skipped, so a
// write-ahead log lying beside a copy does not count as a second copy.
std::vector<fs::path> DamagedCopies(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("prefs.db.damaged-") && !name.ends_with("-wal")) {
            out.push_back(entry.path());
        }
    }
    return out;
}

// A store with some values in it, closed, so everything is in the main file.
void MakeFilledStore(const fs::path& file) {
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_NE(store, nullptr);
    // 400 values of 200 characters make at least 80,000 bytes, enough to spread over many pages.
    // The damage cases that cut the file in half or alter it from byte 4096 on therefore hit
    // stored data.
    for (int i = 0; i < 400; ++i) {
        store->SetString("key" + std::to_string(i),
                         std::string(200, static_cast<char>('a' + i % 26)));
    }
}

TEST(SqlitePreferenceStore, WritesSurviveClosingAndReopening) {
    testing::TempFolder folder;
    const fs::path file = folder / "prefs.db";
    {
        auto store = SqlitePreferenceStore::Open(file);
        ASSERT_NE(store, nullptr);
        store->SetInt("Coins", -30);
        store->SetFloat("GiftPercent", 0.66f);
        store->SetString("MAPS", "9100");
        // Two writes to one key: the second must replace the first, so the reopened store gives 2.
        store->SetInt("gone", 1);
        store->SetInt("gone", 2);
    }
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->MovedAside().empty());
    EXPECT_EQ(store->GetInt("Coins", 0), -30);
    // Compared exactly, since a float widened to SQLite's 8-byte real and narrowed again keeps its
    // value.
    EXPECT_EQ(store->GetFloat("GiftPercent", 0.0f), 0.66f);
    EXPECT_EQ(store->GetString("MAPS", ""), "9100");
    EXPECT_EQ(store->GetInt("gone", 0), 2);
    store->DeleteAll();
    // Closes the old store first. Assigning directly would open the new one while the old one
    // still held the file.
    store.reset();
    store = SqlitePreferenceStore::Open(file);
    EXPECT_FALSE(store->HasKey("Coins"));
}

TEST(SqlitePreferenceStore, CreatesMissingFolders) {
    testing::TempFolder folder;
    auto store = SqlitePreferenceStore::Open(folder / "a/b/prefs.db");
    ASSERT_NE(store, nullptr);
    store->SetInt("x", 1);
    EXPECT_TRUE(fs::exists(folder / "a/b/prefs.db"));
}

TEST(SqlitePreferenceStore, GivesNothingWhereNoFileCanBeMade) {
    testing::TempFolder folder;
    // The parent in the path is a regular file, so neither a folder nor a database can be made
    // below it.
    WriteBytes(folder / "plain-file", "x");
    testing::LogCapture log;
    EXPECT_EQ(SqlitePreferenceStore::Open(folder / "plain-file/prefs.db"), nullptr);
    EXPECT_TRUE(log.Contains("Cannot open store"));
}

// One way to spoil a store: make() leaves the unusable file at the given path. GoogleTest finds
// PrintTo by argument lookup and prints the name instead of raw bytes when a case fails.
struct Damage {
    const char* name;
    std::function<void(const fs::path& file)> make;
    friend void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }
};

class SqlitePreferenceStoreDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(SqlitePreferenceStoreDamage, FileIsKeptAsideAndAFreshStoreStarts) {
    testing::TempFolder folder;
    const fs::path file = folder / "prefs.db";
    GetParam().make(file);
    // Read before Open, because Open moves the file away from this path.
    const std::string before = ReadBytes(file);
    // An empty file counts as a new store, so a case that produced nothing would not test damage
    // at all.
    ASSERT_FALSE(before.empty());

    testing::LogCapture log;
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log.Contains("cannot be used")) << "the damage is reported";
    ASSERT_FALSE(store->MovedAside().empty());
    // Compares the full contents, so even a small change made to the file while it was being
    // examined would fail here.
    EXPECT_EQ(ReadBytes(store->MovedAside()), before) << "the damaged file is kept as it was";
    EXPECT_TRUE(store->MovedAside().filename().string().starts_with("prefs.db.damaged-"));
    EXPECT_TRUE(log.Contains(store->MovedAside().string()));

    // MakeFilledStore writes "key1", so its absence shows that nothing was carried over from a
    // filled file.
    EXPECT_FALSE(store->HasKey("key1"));
    EXPECT_FALSE(store->HasKey("other"));
    store->SetInt("Coins", 5);
    store.reset();
    // The second Open shows that the new file passes the same checks that rejected the old one.
    store = SqlitePreferenceStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->MovedAside().empty()) << "the fresh store is healthy";
    EXPECT_EQ(store->GetInt("Coins", 0), 5);
}

// The function at the end turns each name into part of the test's name, so the names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, SqlitePreferenceStoreDamage,
    ::testing::Values(
        Damage{"GarbageBytes",
               [](const fs::path& file) {
                   // The fixed seed gives the same garbage on every run, so a failure can be
                   // repeated.
                   std::mt19937 rng(7);
                   std::string bytes(8192, '\0');
                   for (char& c : bytes) {
                       c = static_cast<char>(rng());
                   }
                   WriteBytes(file, bytes);
               }},
        Damage{"ShortText", [](const fs::path& file) { WriteBytes(file, "Coins=10\n"); }},
        Damage{"TruncatedStore",
               [](const fs::path& file) {
                   MakeFilledStore(file);
                   // A database is a whole number of pages of at least 512 bytes, so half of it is
                   // a multiple of 256. Adding 100 means the cut always falls inside a page.
                   fs::resize_file(file, fs::file_size(file) / 2 + 100);
               }},
        Damage{"TruncatedHeader",
               [](const fs::path& file) {
                   MakeFilledStore(file);
                   // SQLite's header is 100 bytes long. Cutting at 60 keeps the opening signature
                   // but loses the user version and the application id, which come after it.
                   fs::resize_file(file, 60);
               }},
        Damage{"OverwrittenPages",
               [](const fs::path& file) {
                   MakeFilledStore(file);
                   std::string bytes = ReadBytes(file);
                   // Starts past the first 4096 bytes, so the header and its marks stay intact and
                   // only the later contents can give the damage away. XOR with a value other than
                   // zero changes every byte it touches.
                   for (size_t i = 4096; i < bytes.size(); i += 7) {
                       bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
                   }
                   WriteBytes(file, bytes);
               }},
        Damage{"ForeignDatabase",
               [](const fs::path& file) {
                   // A sound database that belongs to something else: its application id was never
                   // set.
                   RunSql(file, "CREATE TABLE other(x); INSERT INTO other VALUES (42);");
               }},
        Damage{"OurTableWithoutOurMark",
               [](const fs::path& file) {
                   RunSql(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INT, value);");
               }},
        Damage{"NewerLayoutVersion",
               [](const fs::path& file) {
                   MakeFilledStore(file);
                   // The contents stay sound and only the version number differs from the 1 used
                   // in the marked cases below.
                   RunSql(file, "PRAGMA user_version = 2;");
               }},
        Damage{"MarkedRollbackFileWithoutTable",
               [](const fs::path& file) {
                   RunSql(file,
                          "PRAGMA application_id = 1382118006; PRAGMA user_version = 1;"
                          "CREATE TABLE unrelated(x);");
               }},
        Damage{"MarkedTableWithoutPrimaryKey",
               [](const fs::path& file) {
                   // Both marks are right and the columns have the expected names, but nothing
                   // makes key unique, so one key could have several rows.
                   RunSql(file,
                          "PRAGMA application_id = 1382118006; PRAGMA user_version = 1;"
                          "CREATE TABLE prefs(key TEXT, kind INTEGER, value);"
                          "INSERT INTO prefs VALUES ('Coins', 1, 5);");
               }},
        Damage{"MarkedButTableMissing",
               [](const fs::path& file) {
                   MakeFilledStore(file);
                   // Unlike the hand-made marked files above, this one was created by the store
                   // itself, so it has the store's own settings and lacks only the table.
                   RunSql(file, "DROP TABLE prefs; CREATE TABLE unrelated(x);");
               }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(SqlitePreferenceStore, AnEmptyFileIsTakenAsANewStore) {
    testing::TempFolder folder;
    WriteBytes(folder / "prefs.db", "");
    auto store = SqlitePreferenceStore::Open(folder / "prefs.db");
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->MovedAside().empty());
    store->SetInt("Coins", 1);
    EXPECT_EQ(store->GetInt("Coins", 0), 1);
}

TEST(SqlitePreferenceStore, RepeatedDamageNeverOverwritesAnEarlierCopy) {
    testing::TempFolder folder;
    const fs::path file = folder / "prefs.db";
    for (int i = 0; i < 3; ++i) {
        // Each round overwrites the healthy store left by the round before, which was closed at
        // the end of the loop body. The rounds follow each other quickly, so copies named by time
        // alone could collide.
        WriteBytes(file, "garbage number " + std::to_string(i) + std::string(200, '#'));
        auto store = SqlitePreferenceStore::Open(file);
        ASSERT_NE(store, nullptr);
    }
    std::vector<fs::path> copies = DamagedCopies(folder.Path());
    ASSERT_EQ(copies.size(), 3u);
    std::set<std::string> contents;
    for (const fs::path& copy : copies) {
        // "garbage number 0" is exactly 16 characters, so the part compared ends with the round's
        // digit. Three different strings mean that no copy replaced another.
        contents.insert(ReadBytes(copy).substr(0, 16));
    }
    EXPECT_EQ(contents.size(), 3u);
}

TEST(SqlitePreferenceStore, UnreadableValuesGiveTheDefault) {
    testing::TempFolder folder;
    const fs::path file = folder / "prefs.db";
    {
        auto store = SqlitePreferenceStore::Open(file);
        ASSERT_NE(store, nullptr);
        store->SetInt("big", 1);
        store->SetString("blob", "x");
        store->SetFloat("text", 1.0f);
    }
    // Each value is swapped for one its getter cannot return: 1099511627776 is 2 to the power 40
    // and overflows a 32-bit int, and the others are a blob in place of text and text in place of
    // a float.
    RunSql(file,
           "UPDATE prefs SET value = 1099511627776 WHERE key = 'big';"
           "UPDATE prefs SET value = x'00ff' WHERE key = 'blob';"
           "UPDATE prefs SET value = 'abc' WHERE key = 'text';");
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_NE(store, nullptr);
    // Starts listening after Open, so the count of three covers the reads alone.
    testing::LogCapture log;
    EXPECT_EQ(store->GetInt("big", 3), 3);
    EXPECT_EQ(store->GetString("blob", "d"), "d");
    EXPECT_EQ(store->GetFloat("text", 0.5f), 0.5f);
    EXPECT_EQ(log.lines.size(), 3u) << "each unreadable value is reported";
}

TEST(SqlitePreferenceStore, AFailedWriteIsReported) {
    testing::TempFolder folder;
    const fs::path file = folder / "prefs.db";
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_NE(store, nullptr);
    store->SetInt("Coins", 1);

    // Another connection holds the write lock past the store's busy timeout.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    testing::LogCapture log;
    store->SetInt("Coins", 2);
    EXPECT_TRUE(log.Contains("Could not save \"Coins\""));
    // Getting 1 and not 2 also shows that a refused write leaves the old value in force.
    EXPECT_EQ(store->GetInt("Coins", 0), 1) << "reads go on while the write lock is held";
    // Releases the lock, after which the same store object must be able to write again without
    // being reopened.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store->SetInt("Coins", 3);
    EXPECT_EQ(store->GetInt("Coins", 0), 3);
}

TEST(SqlitePreferenceStore, RefusesAStoreWhoseSharedMemoryFileIsAFolder) {
    testing::TempFolder folder;
    const fs::path file = folder / "prefs.db";
    MakeFilledStore(file);
    // Takes the path SQLite needs for its shared-memory file. The name is free because
    // MakeFilledStore closed its only connection.
    fs::create_directory(folder / "prefs.db-shm");
    testing::LogCapture log;
    EXPECT_EQ(SqlitePreferenceStore::Open(file), nullptr) << "no silently read-only store";
    EXPECT_TRUE(log.Contains("Cannot open store")) << "the reason is logged";
    EXPECT_TRUE(DamagedCopies(folder.Path()).empty()) << "the store itself is fine";
}

// Two first starts on one new data folder, at the same moment: both get a
// working store and neither takes the other's new file for a damaged one.
TEST(SqlitePreferenceStore, TwoProcessesStartingOnOneNewFolderBothOpenIt) {
    // The outcome depends on timing, so the race is run ten times, each in a new folder.
    for (int attempt = 0; attempt < 10; ++attempt) {
        testing::TempFolder folder;
        const fs::path file = folder / "prefs.db";
        // The pipe is a starting gate: nothing is written to it, and each child blocks in read()
        // until every copy of the write end is closed.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            children[c] = fork();
            ASSERT_GE(children[c], 0);
            if (children[c] == 0) {
                // The child inherited the write end too. If it kept its copy open, its own read()
                // would never see the end of the pipe.
                close(go[1]);
                char start = 0;
                if (read(go[0], &start, 1) < 0) {
                    // _exit runs no destructors, so a child cannot delete the folder that the
                    // parent's TempFolder still owns. It also ends without closing its store.
                    _exit(5);
                }
                auto store = SqlitePreferenceStore::Open(file);
                if (!store) {
                    _exit(3);
                }
                if (!store->MovedAside().empty()) {
                    _exit(4);
                }
                store->SetInt("child" + std::to_string(c), c + 1);
                _exit(store->GetInt("child" + std::to_string(c), 0) == c + 1 ? 0 : 6);
            }
        }
        close(go[0]);
        close(go[1]);  // both readers wake at once
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            // False when a child was killed by a signal, in which case it has no exit status to
            // compare.
            ASSERT_TRUE(WIFEXITED(status)) << "attempt " << attempt;
            EXPECT_EQ(WEXITSTATUS(status), 0)
                << "attempt " << attempt << " (3: no store, 4: moved aside, 6: write lost)";
        }
        EXPECT_TRUE(DamagedCopies(folder.Path()).empty()) << "attempt " << attempt;
        auto store = SqlitePreferenceStore::Open(file);
        ASSERT_NE(store, nullptr);
        // Both values must be there: had one child replaced the other's file, one of them would be
        // lost.
        EXPECT_EQ(store->GetInt("child0", 0), 1);
        EXPECT_EQ(store->GetInt("child1", 0), 2);
    }
}

}  // namespace
}  // namespace rv
