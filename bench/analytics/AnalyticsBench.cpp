// What the level reports cost: one stored event (a committed, synced
// transaction in the store's file, so mostly the disk's sync latency), and
// reading back and summing a long history for --analytics-report.
#include "platform/analytics/AnalyticsService.h"
#include "platform/core/Log.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "services/AnalyticsReport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace rv {
namespace {

namespace fs = std::filesystem;

class BenchFolder {
public:
    BenchFolder() {
        log::SetLevel(LogLevel::Warn);
        std::string pattern = (fs::temp_directory_path() / "rv-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
            store = SqlitePreferenceStore::Open(folder_ / "prefs.db");
        }
    }
    ~BenchFolder() {
        store.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::unique_ptr<SqlitePreferenceStore> store;

private:
    fs::path folder_;
};

void BM_AnalyticsEvent(benchmark::State& state) {
    BenchFolder bench;
    if (!bench.store) {
        state.SkipWithError("cannot open a store");
        return;
    }
    AnalyticsService service(bench.store->Connection());
    int i = 0;
    for (auto _ : state) {
        service.CustomEvent("FinishMap", {{"Map", i % 30}, {"Score", 900}, {"Seconds", 61}});
        ++i;
    }
}
BENCHMARK(BM_AnalyticsEvent)->Unit(benchmark::kMicrosecond);

// A long-played install: state.range(0) events over 30 maps.
void BM_AnalyticsReport(benchmark::State& state) {
    BenchFolder bench;
    if (!bench.store) {
        state.SkipWithError("cannot open a store");
        return;
    }
    sqlite3* db = bench.store->Connection();
    {
        AnalyticsService service(db);
        // One transaction for the setup; the game commits each event alone.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int64_t i = 0; i < state.range(0); ++i) {
            const int map = static_cast<int>(i % 30) + 1;
            service.CustomEvent(i % 3 == 0   ? "StartMap"
                                : i % 3 == 1 ? "FinishMap"
                                             : "FailedMap",
                                {{"Map", map},
                                 {"Score", static_cast<int>(i % 1200)},
                                 {"Seconds", static_cast<int>(i % 300)}});
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    for (auto _ : state) {
        int sessions = 0;
        const auto events = AnalyticsService::ReadEvents(db, &sessions);
        benchmark::DoNotOptimize(AnalyticsReport::Lines(events, sessions));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnalyticsReport)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rv
