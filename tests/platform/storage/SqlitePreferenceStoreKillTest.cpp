// A writer killed with SIGKILL at random moments, over and over, on one
// store: after each kill the store must hold exactly what the acknowledged
// writes left (plus, at most, the one in flight) and pass integrity_check.
// RARAVEDU_KILL_ROUNDS sets the number of rounds (the soak run asks for 1000).
#include "platform/storage/SqlitePreferenceStore.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <map>
#include <random>
#include <variant>

namespace rv {
namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 40;

// One write the child makes. Every op is a pure function of (seed, round,
// index), so the parent replays the child's acknowledged writes exactly.
struct Op {
    enum class Kind { Int, Float, String, DeleteAll } kind = Kind::Int;
    std::string key;
    int number = 0;
    float real = 0;
    std::string text;
};

Op MakeOp(uint64_t seed, int round, int index) {
    std::mt19937_64 rng(seed ^ (static_cast<uint64_t>(round) << 32) ^
                        static_cast<uint64_t>(index) * 0x9E3779B97F4A7C15ull);
    Op op;
    const int pick = static_cast<int>(rng() % 200);
    const std::string slot = std::to_string(rng() % kKeys);
    if (pick == 0) {
        op.kind = Op::Kind::DeleteAll;
    } else if (pick < 90) {
        op.kind = Op::Kind::Int;
        op.key = "i" + slot;
        op.number = static_cast<int>(rng());
    } else if (pick < 140) {
        op.kind = Op::Kind::Float;
        op.key = "f" + slot;
        op.real = static_cast<float>(static_cast<int>(rng() % 2000000) - 1000000) / 64.0f;
    } else {
        // Up to five 4 KiB pages, so a write spans several pages of the file.
        op.kind = Op::Kind::String;
        op.key = "s" + slot;
        op.text.resize(rng() % 20000);
        for (char& c : op.text) {
            c = static_cast<char>('a' + rng() % 26);
        }
    }
    return op;
}

using Value = std::variant<int, double, std::string>;
using Contents = std::map<std::string, Value>;

void Apply(const Op& op, Contents& contents) {
    switch (op.kind) {
        case Op::Kind::Int:
            contents[op.key] = op.number;
            break;
        case Op::Kind::Float:
            contents[op.key] = static_cast<double>(op.real);
            break;
        case Op::Kind::String:
            contents[op.key] = op.text;
            break;
        case Op::Kind::DeleteAll:
            contents.clear();
            break;
    }
}

void Run(PreferenceStore& store, const Op& op) {
    switch (op.kind) {
        case Op::Kind::Int:
            store.SetInt(op.key, op.number);
            break;
        case Op::Kind::Float:
            store.SetFloat(op.key, op.real);
            break;
        case Op::Kind::String:
            store.SetString(op.key, op.text);
            break;
        case Op::Kind::DeleteAll:
            store.DeleteAll();
            break;
    }
}

// Child: writes until killed, acknowledging each write once it has returned.
[[noreturn]] void WriteUntilKilled(const fs::path& file, uint64_t seed, int round, int ackFd) {
    auto store = SqlitePreferenceStore::Open(file);
    if (!store) {
        _exit(3);
    }
    for (int i = 0;; ++i) {
        Run(*store, MakeOp(seed, round, i));
        if (write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
            _exit(4);
        }
    }
}

// Everything in the file, read through a connection of its own.
bool ReadAll(const fs::path& file, Contents& out, std::string& integrity) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        integrity += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    bool ok = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr) ==
              SQLITE_OK;
    while (ok && sqlite3_step(stmt) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        switch (sqlite3_column_int(stmt, 1)) {
            case 1:
                out[key] = sqlite3_column_int(stmt, 2);
                break;
            case 2:
                out[key] = sqlite3_column_double(stmt, 2);
                break;
            default:
                out[key] = std::string(static_cast<const char*>(sqlite3_column_blob(stmt, 2)),
                                       static_cast<size_t>(sqlite3_column_bytes(stmt, 2)));
                break;
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

int Rounds() {
    const char* env = std::getenv("RARAVEDU_KILL_ROUNDS");
    const int asked = env != nullptr ? std::atoi(env) : 0;
    return asked > 0 ? asked : 30;
}

TEST(SqlitePreferenceStoreDurability, KilledWriterLeavesExactlyTheAcknowledgedWrites) {
    testing::TempFolder folder;
    const fs::path file = folder / "prefs.db";
    const uint64_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(static_cast<unsigned>(seed));
    Contents want;
    int inFlightLanded = 0;
    const int rounds = Rounds();

    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteUntilKilled(file, seed, round, fds[1]);
        }
        close(fds[1]);

        // Kill after a random number of acknowledgements plus a random delay,
        // so the kill lands anywhere: while opening, mid-write, mid-commit.
        const int killAfter = std::uniform_int_distribution<int>(0, 60)(rng);
        int last = -1;
        int got = 0;
        while (got < killAfter && read(fds[0], &last, sizeof last) == sizeof last) {
            ++got;
        }
        usleep(std::uniform_int_distribution<unsigned>(0, 4000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own, status " << status;
        int index = 0;
        while (read(fds[0], &index, sizeof index) == sizeof index) {
            last = index;
        }
        close(fds[0]);
        for (int i = 0; i <= last; ++i) {
            Apply(MakeOp(seed, round, i), want);
        }

        // Opening recovers the log, as the game's next start would.
        {
            auto store = SqlitePreferenceStore::Open(file);
            ASSERT_NE(store, nullptr) << "round " << round;
            ASSERT_TRUE(store->MovedAside().empty()) << "round " << round << ": store was damaged";
        }
        Contents have;
        std::string integrity;
        ASSERT_TRUE(ReadAll(file, have, integrity)) << "round " << round;
        ASSERT_EQ(integrity, "ok") << "round " << round;
        if (have != want) {
            // The write in flight at the kill may have committed, whole.
            Apply(MakeOp(seed, round, last + 1), want);
            ++inFlightLanded;
        }
        ASSERT_EQ(have.size(), want.size()) << "round " << round;
        ASSERT_TRUE(have == want) << "round " << round << ": the store differs from the writes";
    }
    RecordProperty("rounds", rounds);
    RecordProperty("inFlightLanded", inFlightLanded);
}

}  // namespace
}  // namespace rv
