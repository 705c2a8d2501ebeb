// Throughput of the preference store's typed reads and writes. Every SQLite
// write is a committed, synced transaction, so SetInt measures the disk's
// sync latency as much as SQLite.
#include "platform/core/Log.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/SqlitePreferenceStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace rv {
namespace {

namespace fs = std::filesystem;

// Times SetInt and GetInt on a SQLite store and on an in-memory one, cycling through the same 64
// keys. Each SQLite benchmark opens its own store in a temp folder and reports an error instead of
// a time when that fails. The keys are built before the timed loop, so their allocation is not
// measured.
constexpr int kKeys = 64;

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) {
        keys.push_back("key" + std::to_string(i));
    }
    return keys;
}

// A store in a fresh temp folder, removed afterwards.
class BenchStore {
public:
    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "rv-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable string. If it fails, store_
        // stays null and Get returns null.
        if (mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
            store_ = SqlitePreferenceStore::Open(folder_ / "prefs.db");
        }
    }
    ~BenchStore() {
        // The store is destroyed before the folder that holds its database is deleted.
        store_.reset();
        std::error_code ec;
        // With the error_code overload a failed delete does not throw out of the destructor.
        fs::remove_all(folder_, ec);
    }
    PreferenceStore* Get() { return store_.get(); }

private:
    fs::path folder_;
    std::unique_ptr<SqlitePreferenceStore> store_;
};

void BM_SqliteSetInt(benchmark::State& state) {
    BenchStore bench;
    if (bench.Get() == nullptr) {
        state.SkipWithError("cannot open a store");
        return;
    }
    const auto keys = Keys();
    int i = 0;
    for (auto _ : state) {
        // The index wraps: i = 64 goes to key0 again, so later rounds overwrite existing keys with
        // new values.
        bench.Get()->SetInt(keys[i % kKeys], i);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
// Waiting for the disk uses little CPU time, so the rate is taken from wall-clock time.
BENCHMARK(BM_SqliteSetInt)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_SqliteGetInt(benchmark::State& state) {
    BenchStore bench;
    if (bench.Get() == nullptr) {
        state.SkipWithError("cannot open a store");
        return;
    }
    const auto keys = Keys();
    for (int k = 0; k < kKeys; ++k) {
        // Every key is stored first, so the timed reads look up keys that were written, not
        // missing ones.
        bench.Get()->SetInt(keys[k], k);
    }
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.Get()->GetInt(keys[i % kKeys], -1));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteGetInt)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MemorySetGetInt(benchmark::State& state) {
    MemoryPreferenceStore store;
    const auto keys = Keys();
    int i = 0;
    for (auto _ : state) {
        store.SetInt(keys[i % kKeys], i);
        benchmark::DoNotOptimize(store.GetInt(keys[i % kKeys], -1));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemorySetGetInt)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace rv
