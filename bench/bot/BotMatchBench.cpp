// Whole headless matches with the built-in bot playing, on the services a
// headless run has (interface, navigation, physics, the null renderer and
// audio, a memory store):
//   BotMatch/<map>   frames per wall second of a bot match (1/60 s frames)
//                    and the first frame's milliseconds (the scene's start);
//                    a match that ends is loaded again. The first arena
//                    always; a 12-enemy arena from bench/maps/arena12.json
//                    when that fixture is in the tree, and any map file
//                    named by RARAVEDU_BENCH_MAP.
//   SceneLoad/<map>  one map scene made from its file: reading and parsing
//                    it, assembling the scene and baking its navigation.
//   BotCampaign      four maps along the road from the tutorial; counters
//                    are the process's resident memory after them and its
//                    peak (VmHWM: run it on its own for a clean figure,
//                    --benchmark_filter=BotCampaign).
#include "../common/BenchMap.h"
#include "app/MatchRecorder.h"
#include "app/ProcessMemory.h"
#include "bot/AutoPlayer.h"
#include "content/MapFile.h"
#include "content/MapScene.h"
#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/navigation/NavMeshService.h"
#include "platform/physics/Physics.h"
#include "platform/resources/Assets.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Scene.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/PreferenceStore.h"
#include "progress/Balls.h"
#include "progress/GameManager.h"
#include "progress/Maps.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rv {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::string ShippedMap(const char* relative) {
    return Assets::Path(relative).string();
}

// The services of a headless run around a build list of the loader (empty
// here), the tutorial and one more map, which the benchmarks choose.
struct HeadlessWorld {
    MemoryPreferenceStore store;
    Engine engine;
    Scene& scene = engine.scene();
    FrameLoop& loop = engine.loop();
    std::unique_ptr<AutoPlayer> bot;
    MapDefinition tutorial;
    MapDefinition map;
    std::string error;

    bool Open(const std::string& mapPath, bool withBot, uint64_t seed = 3) {
        log::SetLevel(LogLevel::Error);
        Random::Seed(seed);
        Input::Reset();
        Screen::Set(540, 960);
        SetPrefs(&store);
        GameManager::ResetForTests();
        if (!Balls::LoadShared(error) || !Maps::LoadShared(error) ||
            !bench::ReadMapFile(ShippedMap("maps/tutorial.json"), tutorial, error) ||
            !bench::ReadMapFile(mapPath, map, error)) {
            return false;
        }
        if (!engine.Open(error)) {
            return false;
        }
        scene.SetBuildList({{"Loader", [](Scene&) {}},
                            {"Tutorial", [this](Scene& s) { BuildMapScene(s, tutorial); }},
                            {"Map", [this](Scene& s) { BuildMapScene(s, map); }}});
        if (withBot) {
            bot = std::make_unique<AutoPlayer>(seed);
            bot->Install(loop, scene);
        }
        return true;
    }
    ~HeadlessWorld() {
        bot.reset();
        scene.Clear();
        SetPrefs(nullptr);
        Physics::ResetLayerCollisions();
    }
};

void BotMatch(benchmark::State& state, const std::string& mapPath) {
    HeadlessWorld world;
    if (!world.Open(mapPath, true) || !world.scene.LoadSceneNow(2)) {
        state.SkipWithError(world.error.empty() ? "the map did not load" : world.error.c_str());
        return;
    }
    MatchRecorder recorder;
    int64_t frames = 0;
    int matches = 0;
    double firstFrameMs = -1;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        world.loop.RunFrame(kFrame);
        if (firstFrameMs < 0) {
            firstFrameMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
        }
        recorder.Observe(world.scene);
        ++frames;
        const MatchRecord& r = recorder.current();
        if (r.over || r.result == "dead" || world.scene.ActiveBuildIndex() != 2) {
            ++matches;
            state.PauseTiming();
            world.scene.LoadSceneNow(2);  // the same map again
            state.ResumeTiming();
        }
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    // The scene's start (pools, waiting for their sounds) is in the count.
    state.counters["firstFrameMs"] = firstFrameMs;
    state.counters["matchesEnded"] = matches;
    state.counters["throws"] = world.bot->throwsTapped();
}

void SceneLoad(benchmark::State& state, const std::string& mapPath) {
    HeadlessWorld world;
    if (!world.Open(mapPath, false)) {
        state.SkipWithError(world.error.c_str());
        return;
    }
    for (auto _ : state) {
        std::string error;
        // What a scene load costs: the file, the scene, the navigation bake
        // (the navigation service bakes when the scene has loaded).
        if (!bench::ReadMapFile(mapPath, world.map, error) || !world.scene.LoadSceneNow(2) ||
            !world.engine.navigation()->hasMesh()) {
            state.SkipWithError(error.empty() ? "no scene or no navigation" : error.c_str());
            return;
        }
    }
    state.counters["objects"] = static_cast<double>(world.scene.ObjectCount());
    state.counters["navPolys"] = world.engine.navigation()->polygonCount();
}

void BotCampaign(benchmark::State& state) {
    constexpr int kMaps = 4;
    for (auto _ : state) {
        HeadlessWorld world;
        if (!world.Open(ShippedMap("maps/arena1.json"), true) || !world.scene.LoadSceneNow(1)) {
            state.SkipWithError(world.error.c_str());
            return;
        }
        MatchRecorder recorder;
        int left = 0;
        // Six minutes of play a map at most; the bot restarts longer ones.
        for (int frame = 0; left < kMaps && frame < kMaps * 400 * 60; ++frame) {
            world.loop.RunFrame(kFrame);
            recorder.Observe(world.scene);
            left += static_cast<int>(recorder.TakeLeft().size());
            if (recorder.current().simSeconds > 360 && !recorder.current().over) {
                recorder.MarkTimeout();
                world.bot->RequestRestart();
            }
        }
        const int64_t rss = ProcessMemory::ResidentKb();
        state.counters["maps"] = left;
        state.counters["rssKb"] = static_cast<double>(rss);
        // The kernel updates the peak lazily; it is never below the present.
        state.counters["peakRssKb"] =
            static_cast<double>(std::max(rss, ProcessMemory::PeakResidentKb()));
    }
}

// The maps to run: the build's, the 12-enemy fixture when present, and one
// named by RARAVEDU_BENCH_MAP.
std::vector<std::pair<std::string, std::string>> MatchMaps() {
    std::vector<std::pair<std::string, std::string>> maps = {
        {"arena1", ShippedMap("maps/arena1.json")}};
    const std::filesystem::path fixture =
        std::filesystem::path(RARAVEDU_SOURCE_DIR) / "bench/maps/arena12.json";
    if (std::filesystem::exists(fixture)) {
        maps.emplace_back("arena12", fixture.string());
    }
    if (const char* extra = std::getenv("RARAVEDU_BENCH_MAP"); extra && *extra) {
        maps.emplace_back(std::filesystem::path(extra).stem().string(), extra);
    }
    return maps;
}

const bool kRegistered = [] {
    for (const auto& [name, path] : MatchMaps()) {
        benchmark::RegisterBenchmark(("BotMatch/" + name).c_str(), BotMatch, path)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(5)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    }
    for (const char* map : {"maps/tutorial.json", "maps/arena1.json"}) {
        const std::string name = std::filesystem::path(map).stem().string();
        benchmark::RegisterBenchmark(("SceneLoad/" + name).c_str(), SceneLoad, ShippedMap(map))
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::RegisterBenchmark("BotCampaign", BotCampaign)
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    return true;
}();

}  // namespace
}  // namespace rv
