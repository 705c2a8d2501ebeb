// Loading each map scene of the build as the game's headless run does: the
// engine's services, the scene built from its file (read and checked once,
// outside the timing) and the navigation mesh baked on load. Argument: build
// index.
#include "content/BuildList.h"
#include "content/MapFile.h"
#include "content/MapScene.h"
#include "platform/app/Engine.h"
#include "platform/input/Screen.h"
#include "platform/resources/Assets.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/PreferenceStore.h"
#include "progress/Balls.h"
#include "progress/Maps.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <fstream>

namespace rv {
namespace {

void BM_MapSceneLoad(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    MemoryPreferenceStore store;
    SetPrefs(&store);
    Screen::Set(540, 960);
    std::string error;
    std::vector<SceneDefinition> scenes;
    Engine engine;  // headless: null rendering and audio, as the game's headless run
    if (!engine.Open(error) || !Balls::LoadShared(error) || !Maps::LoadShared(error) ||
        !BuildList::Load(scenes, error)) {
        state.SkipWithError(error.c_str());
        SetPrefs(nullptr);
        return;
    }
    engine.scene().SetBuildList(std::move(scenes));
    for (auto _ : state) {
        if (!engine.scene().LoadSceneNow(index)) {
            state.SkipWithError("the scene did not build");
            break;
        }
    }
    engine.scene().Clear();
    SetPrefs(nullptr);
}

// Every map scene of the build list, by build index.
void EveryMap(benchmark::internal::Benchmark* b) {
    std::ifstream in(Assets::Path("build.json"));
    const nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    const int count = list.is_discarded() ? 0 : static_cast<int>(list["scenes"].size());
    for (int i = 1; i < count; ++i) {
        b->Arg(i);
    }
    b->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_MapSceneLoad)->Apply(EveryMap);

}  // namespace
}  // namespace rv
