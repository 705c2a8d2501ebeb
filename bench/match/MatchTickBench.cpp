// The whole game in a 12-enemy arena (bench/maps/arena12.json, through the
// game's map loader and scene builder) beside a raw Bullet and Detour tick of
// the same scene.
//
// GameTicks: one frame at 50 frames a second, timed in two parts: the
// physics tick (every FixedUpdate, sequences waiting for the tick, the crowd
// and obstacle carving, the puppets' drives, the Bullet step and its
// callbacks) and the frame tick (Update, LateUpdate, animators, the puppets'
// bones, the renderer's visibility walk, interface, audio).
// Counters: p50 and p99 of each in microseconds; throws and holds as shares
// of enemy-ticks, so a run shows the enemies were busy.
//
// RawTick: one tick of the raw-library version of the same scene
// (common/RawMatch.h). GameOverRaw: both in one run, a tick of each in turn,
// so machine load hits both alike; reports the game's physics tick median
// and p99 over the raw median. Beside the wall times, each tick's thread CPU
// time: a tail in wall time that the CPU time lacks is the OS taking the
// core, one in both is our own work.
//
// PhysicsPhases: the game alone, its physics tick's CPU time in parts, to
// tell which part makes the slowest ticks.
#include "../common/BenchMap.h"
#include "../common/GameMatch.h"
#include "../common/Percentile.h"
#include "../common/RawMatch.h"
#include "../common/ThreadCpu.h"
#include "platform/core/Log.h"
#include "progress/Balls.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace rv::bench {
namespace {

constexpr const char* kMap = "arena12.json";
constexpr int kWarmUpFrames = 150;

// The match logs every throw and knock-out; a bench keeps warnings only,
// whichever way it leaves.
struct QuietLog {
    LogLevel before = log::Level();
    QuietLog() { log::SetLevel(LogLevel::Warn); }
    ~QuietLog() { log::SetLevel(before); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

void GameTicks(benchmark::State& state) {
    const QuietLog quiet;
    GameMatch game;
    std::string error;
    if (!game.Open(kMap, static_cast<int>(state.range(0)), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) {
        game.Frame();
    }
    const long throwingBefore = game.throwingTicks();
    const long holdingBefore = game.holdingTicks();
    std::vector<double> physics, frame;
    for (auto _ : state) {
        double a = 0, b = 0;
        game.Frame(a, b);
        physics.push_back(a);
        frame.push_back(b);
    }
    const double enemyTicks = static_cast<double>(physics.size()) * game.enemies();
    state.counters["physics_p50_us"] = Percentile(physics, 0.5);
    state.counters["physics_p99_us"] = Percentile(physics, 0.99);
    state.counters["frame_p50_us"] = Percentile(frame, 0.5);
    state.counters["frame_p99_us"] = Percentile(frame, 0.99);
    if (enemyTicks > 0) {
        state.counters["throwing_share"] =
            static_cast<double>(game.throwingTicks() - throwingBefore) / enemyTicks;
        state.counters["holding_share"] =
            static_cast<double>(game.holdingTicks() - holdingBefore) / enemyTicks;
    }
    state.counters["down"] = game.enemiesDown();
}

// The raw version's scene: the same map with the same spawns.
bool RawMap(int enemies, MapDefinition& map, std::string& error) {
    if (!Balls::LoadShared(error) || !LoadBenchMap(kMap, map, error)) {
        return false;
    }
    SetEnemyCount(map, enemies);
    return true;
}

void RawTick(benchmark::State& state) {
    MapDefinition map;
    std::string error;
    if (!RawMap(static_cast<int>(state.range(0)), map, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    RawMatch raw(map);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        raw.Tick();
    }
    const long throwingBefore = raw.throwingTicks();
    const long holdingBefore = raw.holdingTicks();
    std::vector<double> ticks;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        raw.Tick();
        ticks.push_back(Micros(Clock::now() - t0));
    }
    const double enemyTicks = static_cast<double>(ticks.size()) * raw.enemies();
    state.counters["p50_us"] = Percentile(ticks, 0.5);
    state.counters["p99_us"] = Percentile(ticks, 0.99);
    if (enemyTicks > 0) {
        state.counters["throwing_share"] =
            static_cast<double>(raw.throwingTicks() - throwingBefore) / enemyTicks;
        state.counters["holding_share"] =
            static_cast<double>(raw.holdingTicks() - holdingBefore) / enemyTicks;
    }
    state.counters["down"] = raw.enemiesDown();
}

void GameOverRaw(benchmark::State& state) {
    const QuietLog quiet;
    const int enemies = static_cast<int>(state.range(0));
    MapDefinition map;
    std::string error;
    GameMatch game;
    if (!RawMap(enemies, map, error) || !game.Open(kMap, enemies, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    RawMatch raw(map);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        raw.Tick();
        game.Frame();
    }
    std::vector<double> rawTicks, physics, frame, rawCpu, physicsCpu;
    WorldLoad rawLoad, gameLoad;
    const long rawThrows = raw.throwingTicks(), gameThrows = game.throwingTicks();
    for (auto _ : state) {
        const double cpu0 = ThreadCpuMicros();
        const auto t0 = Clock::now();
        raw.Tick();
        rawTicks.push_back(Micros(Clock::now() - t0));
        rawCpu.push_back(ThreadCpuMicros() - cpu0);
        double a = 0, b = 0;
        game.Frame(a, b);
        physics.push_back(a);
        frame.push_back(b);
        physicsCpu.push_back(game.physicsCpuMicros());
        rawLoad.Add(raw.load());
        gameLoad.Add(game.load());
    }
    // The library work of both, per tick: they should be alike.
    const double n = std::max<double>(1, static_cast<double>(rawTicks.size()));
    state.counters["raw_pairs"] = rawLoad.pairs / n;
    state.counters["game_pairs"] = gameLoad.pairs / n;
    state.counters["raw_touching"] = rawLoad.touching / n;
    state.counters["game_touching"] = gameLoad.touching / n;
    state.counters["raw_awake"] = rawLoad.awake / n;
    state.counters["game_awake"] = gameLoad.awake / n;
    state.counters["raw_objects"] = rawLoad.objects / n;
    state.counters["game_objects"] = gameLoad.objects / n;
    state.counters["raw_joints"] = rawLoad.joints / n;
    state.counters["game_joints"] = gameLoad.joints / n;
    state.counters["raw_throwing"] = static_cast<double>(raw.throwingTicks() - rawThrows) / n;
    state.counters["game_throwing"] = static_cast<double>(game.throwingTicks() - gameThrows) / n;
    const double rawMedian = Percentile(rawTicks, 0.5);
    state.counters["raw_p50_us"] = rawMedian;
    state.counters["raw_p99_us"] = Percentile(rawTicks, 0.99);
    state.counters["physics_p50_us"] = Percentile(physics, 0.5);
    state.counters["physics_p99_us"] = Percentile(physics, 0.99);
    state.counters["frame_p50_us"] = Percentile(frame, 0.5);
    state.counters["frame_p99_us"] = Percentile(frame, 0.99);
    state.counters["median_ratio"] = Percentile(physics, 0.5) / rawMedian;
    state.counters["p99_over_raw_median"] = Percentile(physics, 0.99) / rawMedian;
    const double rawCpuMedian = Percentile(rawCpu, 0.5);
    state.counters["raw_cpu_p50_us"] = rawCpuMedian;
    state.counters["raw_cpu_p99_us"] = Percentile(rawCpu, 0.99);
    state.counters["physics_cpu_p50_us"] = Percentile(physicsCpu, 0.5);
    state.counters["physics_cpu_p99_us"] = Percentile(physicsCpu, 0.99);
    state.counters["cpu_p99_over_raw_cpu_median"] = Percentile(physicsCpu, 0.99) / rawCpuMedian;
}

// The mean of `part` over the ticks at or above the 99th percentile of
// `whole`, less the median of `part`: what that part adds to the slowest
// ticks.
double TailExcess(const std::vector<double>& whole, const std::vector<double>& part) {
    const double cut = Percentile(whole, 0.99);
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (whole[i] >= cut) {
            sum += part[i];
            ++n;
        }
    }
    return n > 0 ? sum / n - Percentile(part, 0.5) : 0;
}

// PhysicsPhases: the game alone, its physics tick's thread CPU time split
// into FixedUpdates and sequences (logic), the navigation step (crowd) and
// the physics world's step (world): the median and p99 of each, and what
// each adds to the slowest 1 % of ticks by CPU time (tail_*).
void PhysicsPhases(benchmark::State& state) {
    const QuietLog quiet;
    GameMatch game;
    std::string error;
    if (!game.Open(kMap, static_cast<int>(state.range(0)), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    game.MarkPhases();
    for (int i = 0; i < kWarmUpFrames; ++i) {
        game.Frame();
    }
    std::vector<double> total, logic, crowd, world;
    for (auto _ : state) {
        double a = 0, b = 0;
        game.Frame(a, b);
        const TickPhases t = game.phases();
        total.push_back(game.physicsCpuMicros());
        logic.push_back(t.logic);
        crowd.push_back(t.crowd);
        world.push_back(t.world);
    }
    state.counters["cpu_p50_us"] = Percentile(total, 0.5);
    state.counters["cpu_p99_us"] = Percentile(total, 0.99);
    state.counters["logic_p50_us"] = Percentile(logic, 0.5);
    state.counters["logic_p99_us"] = Percentile(logic, 0.99);
    state.counters["crowd_p50_us"] = Percentile(crowd, 0.5);
    state.counters["crowd_p99_us"] = Percentile(crowd, 0.99);
    state.counters["world_p50_us"] = Percentile(world, 0.5);
    state.counters["world_p99_us"] = Percentile(world, 0.99);
    state.counters["tail_logic_us"] = TailExcess(total, logic);
    state.counters["tail_crowd_us"] = TailExcess(total, crowd);
    state.counters["tail_world_us"] = TailExcess(total, world);
}

void EnemyCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("enemies")->Arg(1)->Arg(6)->Arg(12)->Arg(24)->Arg(48);
    b->Unit(benchmark::kMicrosecond)->Iterations(1000);
}

BENCHMARK(GameTicks)->Apply(EnemyCounts);
BENCHMARK(RawTick)->Apply(EnemyCounts);
BENCHMARK(GameOverRaw)->Apply(EnemyCounts)->Repetitions(3);
BENCHMARK(PhysicsPhases)->Apply(EnemyCounts);

}  // namespace
}  // namespace rv::bench
