/*
 * Checks that analytics events survive in the SQLite database that the preference store opens and
 * shares. Tests send events through a service built on the store's connection and read them back
 * with ReadEvents, in some cases after closing and reopening the file. Others hand the service a
 * table in the wrong layout or no database at all. The last one forks a child that sends events
 * until it is killed, then compares what the file holds with what the child acknowledged over a
 * pipe.
 */
#include "platform/analytics/AnalyticsService.h"

#include "../storage/TempFolder.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/storage/WallClock.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <random>

namespace rv {
namespace {

namespace fs = std::filesystem;
using Params = std::vector<AnalyticsParameter>;

TEST(AnalyticsService, KeepsEachEventWithItsParametersInOrderTimeAndSession) {
    testing::TempFolder folder;
    // A fixed clock lets the stored time be compared exactly; it is process-wide, so the override
    // is removed again below.
    WallClock::SetForTests([] { return WallClock::TimePoint(std::chrono::milliseconds(1234567)); });
    std::string session;
    {
        // Declared before the service, so the connection outlives it when the block ends and
        // everything is reopened from the file.
        auto store = SqlitePreferenceStore::Open(folder / "prefs.db");
        AnalyticsService service(store->Connection());
        EXPECT_EQ(AnalyticsService::Current(), &service);
        session = service.session();
        service.StartGameAnalytics();
        service.StartGameAnalytics();  // harmless
        service.CustomEvent("FinishMap", {{"Map", 3}, {"Score", 900}, {"Seconds", 61}});
        // The names are not in alphabetical order and one value is the largest 32-bit int, so
        // sorting or narrowing would show.
        service.CustomEvent("Zed", {{"b", -1}, {"a", 2147483647}}, "note");
        store->SetInt("Coins", 5);  // the store goes on as before beside the tables
    }
    WallClock::SetForTests({});
    EXPECT_EQ(AnalyticsService::Current(), nullptr);

    auto store = SqlitePreferenceStore::Open(folder / "prefs.db");
    ASSERT_TRUE(store->MovedAside().empty());
    EXPECT_EQ(store->GetInt("Coins", 0), 5);
    int sessions = 0;
    const auto events = AnalyticsService::ReadEvents(store->Connection(), &sessions);
    EXPECT_EQ(sessions, 1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "FinishMap");
    EXPECT_EQ(events[0].parameters, (Params{{"Map", 3}, {"Score", 900}, {"Seconds", 61}}));
    EXPECT_EQ(events[0].unixMs, 1234567);
    EXPECT_EQ(events[0].session, session);
    EXPECT_EQ(events[1].parameters, (Params{{"b", -1}, {"a", 2147483647}}));
    EXPECT_EQ(events[1].note, "note");
    // Erasing the player's progress leaves the reports alone.
    store->DeleteAll();
    EXPECT_EQ(AnalyticsService::ReadEvents(store->Connection()).size(), 2u);
}

TEST(AnalyticsService, ADamagedTableIsKeptAsideAndAFreshOneStarted) {
    testing::TempFolder folder;
    auto store = SqlitePreferenceStore::Open(folder / "prefs.db");
    sqlite3* db = store->Connection();
    // A table of that name in another layout, and a row with broken parameters.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE analytics_events(id INTEGER PRIMARY KEY, what TEXT);"
                           "INSERT INTO analytics_events(what) VALUES ('old')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Capturing starts before the service exists, because its constructor does the moving aside
    // and the logging.
    testing::LogCapture log;
    AnalyticsService service(db);
    EXPECT_TRUE(service.movedAside().starts_with("analytics_events_damaged_"))
        << service.movedAside();
    EXPECT_TRUE(log.Contains("cannot be used"));
    service.CustomEvent("StartMap", {{"Map", 1}});
    EXPECT_EQ(AnalyticsService::ReadEvents(db).size(), 1u);
    sqlite3_stmt* stmt = nullptr;
    const std::string kept = "SELECT what FROM \"" + service.movedAside() + "\"";
    ASSERT_EQ(sqlite3_prepare_v2(db, kept.c_str(), -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The text belongs to the statement, so it is compared before sqlite3_finalize frees it.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "old");
    sqlite3_finalize(stmt);

    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO analytics_events(session, at_ms, name, params) "
                           "VALUES ('s', 0, 'FinishMap', 'not json')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(AnalyticsService::ReadEvents(db).size(), 1u);  // the unreadable row is left out
}

TEST(AnalyticsService, WithoutADatabaseEventsAreOnlyLogged) {
    testing::LogCapture log;
    AnalyticsService service(nullptr);
    service.StartGameAnalytics();
    service.CustomEvent("GameEnd", {{"Map", 7}});
    EXPECT_EQ(service.sentThisRun(), 1);
    EXPECT_TRUE(log.Contains("(not kept) GameEnd Map=7"));
}

// --- Durability: a game killed during a burst of events loses none that was sent.

[[noreturn]] void SendUntilKilled(const fs::path& file, int round, int ackFd) {
    auto store = SqlitePreferenceStore::Open(file);
    if (!store) {
        // _exit skips the clean-up and buffered output this child copied from the test process;
        // the code tells the parent which step failed.
        _exit(3);
    }
    AnalyticsService service(store->Connection());
    for (int i = 0;; ++i) {
        service.CustomEvent("Burst", {{"Round", round}, {"Index", i}, {"Twice", 2 * i}});
        if (i % 7 == 0) {
            store->SetInt("Coins", i);  // the store's writes interleave with the events
        }
        // The index goes out only after CustomEvent has returned, so an acknowledged event is one
        // the service has finished with.
        if (write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
            _exit(4);
        }
    }
}

TEST(AnalyticsServiceDurability, AKilledGameLosesNoEventThatWasSent) {
    testing::TempFolder folder;
    const fs::path file = folder / "prefs.db";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    size_t before = 0;
    for (int round = 0; round < 6; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // No store is open in the parent at this point, as each round's is closed at its end; a
        // SQLite connection must not be carried across a fork.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SendUntilKilled(file, round, fds[1]);
        }
        // Without this the parent itself would keep the pipe open, and the draining loop below
        // would wait for ever once the child is dead.
        close(fds[1]);
        const int killAfter = std::uniform_int_distribution<int>(0, 150)(rng);
        int last = -1;
        int got = 0;
        while (got < killAfter && read(fds[0], &last, sizeof last) == sizeof last) {
            ++got;
        }
        // Up to 3 ms more moves the kill to an arbitrary point, possibly into the middle of a
        // write.
        usleep(std::uniform_int_distribution<unsigned>(0, 3000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the sender failed on its own, status " << status;
        int index = 0;
        // Collects acknowledgements sent between the last read and the kill.
        while (read(fds[0], &index, sizeof index) == sizeof index) {
            last = index;
        }
        close(fds[0]);

        auto store = SqlitePreferenceStore::Open(file);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->MovedAside().empty()) << "round " << round << ": store was damaged";
        const auto events = AnalyticsService::ReadEvents(store->Connection());
        // Every acknowledged event, in order; the one in flight may have landed too.
        const size_t thisRound = events.size() - before;
        // With last at 41 there are 42 acknowledged events, so 42 or 43 may be found; with none
        // acknowledged last is -1 and the range is 0 to 1.
        ASSERT_GE(thisRound, static_cast<size_t>(last + 1)) << "round " << round;
        ASSERT_LE(thisRound, static_cast<size_t>(last + 2)) << "round " << round;
        for (size_t i = 0; i < thisRound; ++i) {
            const AnalyticsEvent& e = events[before + i];
            const int n = static_cast<int>(i);
            ASSERT_EQ(e.parameters, (Params{{"Round", round}, {"Index", n}, {"Twice", 2 * n}}))
                << "round " << round << " event " << i;
        }
        before = events.size();
    }
}

}  // namespace
}  // namespace rv
