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

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on the file through a connection of its own, as another program would.
void RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message != nullptr ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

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
        store->SetInt("gone", 1);
        store->SetInt("gone", 2);
    }
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->MovedAside().empty());
    EXPECT_EQ(store->GetInt("Coins", 0), -30);
    EXPECT_EQ(store->GetFloat("GiftPercent", 0.0f), 0.66f);
    EXPECT_EQ(store->GetString("MAPS", ""), "9100");
    EXPECT_EQ(store->GetInt("gone", 0), 2);
    store->DeleteAll();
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
    WriteBytes(folder / "plain-file", "x");
    testing::LogCapture log;
    EXPECT_EQ(SqlitePreferenceStore::Open(folder / "plain-file/prefs.db"), nullptr);
    EXPECT_TRUE(log.Contains("Cannot open store"));
}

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
    const std::string before = ReadBytes(file);
    ASSERT_FALSE(before.empty());

    testing::LogCapture log;
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log.Contains("cannot be used")) << "the damage is reported";
    ASSERT_FALSE(store->MovedAside().empty());
    EXPECT_EQ(ReadBytes(store->MovedAside()), before) << "the damaged file is kept as it was";
    EXPECT_TRUE(store->MovedAside().filename().string().starts_with("prefs.db.damaged-"));
    EXPECT_TRUE(log.Contains(store->MovedAside().string()));

    EXPECT_FALSE(store->HasKey("key1"));
    EXPECT_FALSE(store->HasKey("other"));
    store->SetInt("Coins", 5);
    store.reset();
    store = SqlitePreferenceStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->MovedAside().empty()) << "the fresh store is healthy";
    EXPECT_EQ(store->GetInt("Coins", 0), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SqlitePreferenceStoreDamage,
    ::testing::Values(
        Damage{"GarbageBytes",
               [](const fs::path& file) {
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
                   fs::resize_file(file, fs::file_size(file) / 2 + 100);
               }},
        Damage{"TruncatedHeader",
               [](const fs::path& file) {
                   MakeFilledStore(file);
                   fs::resize_file(file, 60);
               }},
        Damage{"OverwrittenPages",
               [](const fs::path& file) {
                   MakeFilledStore(file);
                   std::string bytes = ReadBytes(file);
                   for (size_t i = 4096; i < bytes.size(); i += 7) {
                       bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
                   }
                   WriteBytes(file, bytes);
               }},
        Damage{"ForeignDatabase",
               [](const fs::path& file) {
                   RunSql(file, "CREATE TABLE other(x); INSERT INTO other VALUES (42);");
               }},
        Damage{"OurTableWithoutOurMark",
               [](const fs::path& file) {
                   RunSql(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INT, value);");
               }},
        Damage{"NewerLayoutVersion",
               [](const fs::path& file) {
                   MakeFilledStore(file);
                   RunSql(file, "PRAGMA user_version = 2;");
               }},
        Damage{"MarkedButTableMissing",
               [](const fs::path& file) {
                   MakeFilledStore(file);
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
        WriteBytes(file, "garbage number " + std::to_string(i) + std::string(200, '#'));
        auto store = SqlitePreferenceStore::Open(file);
        ASSERT_NE(store, nullptr);
    }
    std::vector<fs::path> copies = DamagedCopies(folder.Path());
    ASSERT_EQ(copies.size(), 3u);
    std::set<std::string> contents;
    for (const fs::path& copy : copies) {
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
    RunSql(file,
           "UPDATE prefs SET value = 1099511627776 WHERE key = 'big';"
           "UPDATE prefs SET value = x'00ff' WHERE key = 'blob';"
           "UPDATE prefs SET value = 'abc' WHERE key = 'text';");
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_NE(store, nullptr);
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
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    testing::LogCapture log;
    store->SetInt("Coins", 2);
    EXPECT_TRUE(log.Contains("Could not save \"Coins\""));
    EXPECT_EQ(store->GetInt("Coins", 0), 1) << "reads go on while the write lock is held";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store->SetInt("Coins", 3);
    EXPECT_EQ(store->GetInt("Coins", 0), 3);
}

// --- Durability: a writer killed at random moments loses no returned write.

constexpr int kSlots = 300;

int IntValue(int round, int i) {
    return round * 1000000 + i;
}
std::string TextValue(int round, int i) {
    return std::to_string(round) + ":" + std::to_string(i);
}

// Child: writes forever, reporting each index whose two writes have returned.
[[noreturn]] void WriteUntilKilled(const fs::path& file, int round, int ackFd) {
    auto store = SqlitePreferenceStore::Open(file);
    if (!store) {
        _exit(3);
    }
    for (int i = 0;; ++i) {
        store->SetInt("n" + std::to_string(i % kSlots), IntValue(round, i));
        store->SetString("s" + std::to_string(i % kSlots), TextValue(round, i));
        if (write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
            _exit(4);
        }
    }
}

// What a slot must hold: the value of the last write that returned, or none.
struct Expected {
    std::optional<int> number;
    std::optional<std::string> text;
};

TEST(SqlitePreferenceStoreDurability, KilledWriterLosesNoWriteThatReturned) {
    testing::TempFolder folder;
    const fs::path file = folder / "prefs.db";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<Expected> want(kSlots);

    for (int round = 0; round < 8; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteUntilKilled(file, round, fds[1]);
        }
        close(fds[1]);

        // Kill after a random number of acknowledgements plus a random delay,
        // so the kill lands anywhere: while opening, mid-write, mid-commit.
        const int killAfter = std::uniform_int_distribution<int>(0, 120)(rng);
        int last = -1;
        int got = 0;
        while (got < killAfter && read(fds[0], &last, sizeof last) == sizeof last) {
            ++got;
        }
        usleep(std::uniform_int_distribution<unsigned>(0, 3000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own, status " << status;
        int index = 0;
        while (read(fds[0], &index, sizeof index) == sizeof index) {
            last = index;
        }
        close(fds[0]);

        for (int i = std::max(0, last - kSlots + 1); i <= last; ++i) {
            want[i % kSlots] = Expected{IntValue(round, i), TextValue(round, i)};
        }
        auto store = SqlitePreferenceStore::Open(file);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->MovedAside().empty()) << "round " << round << ": store was damaged";
        // The write after the last acknowledged one may have landed, in part.
        const int next = last + 1;
        for (int s = 0; s < kSlots; ++s) {
            std::string key = std::to_string(s);
            std::optional<int> number;
            if (store->HasKey("n" + key)) {
                number = store->GetInt("n" + key, -1);
            }
            std::optional<std::string> text;
            if (store->HasKey("s" + key)) {
                text = store->GetString("s" + key, "");
            }
            if (next % kSlots == s && number == IntValue(round, next)) {
                want[s].number = number;
                if (text == TextValue(round, next)) {
                    want[s].text = text;
                }
            }
            ASSERT_EQ(number, want[s].number) << "round " << round << " slot " << s;
            ASSERT_EQ(text, want[s].text) << "round " << round << " slot " << s;
        }
    }
}

}  // namespace
}  // namespace rv
