// One frame of the first arena in play, headless: the controller, the
// player, five enemy bodies following their animation, ten balls with one
// thrown every half second, the pools and the interface, with physics
// (no navigation service). Also the cost of assembling the arena scene from its file.
#include "content/MapFile.h"
#include "content/MapScene.h"
#include "match/Raravedu.h"
#include "match/RaraveduBall.h"
#include "menus/RaraveduMenu.h"
#include "platform/app/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Scene.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/PreferenceStore.h"
#include "progress/Balls.h"

#include <benchmark/benchmark.h>

namespace rv {
namespace {

struct Arena {
    MemoryPreferenceStore store;
    Engine engine{Def()};
    Scene& scene = engine.scene();
    FrameLoop& loop = engine.loop();
    MapDefinition map;

    std::string error;

    bool Open() {
        SetPrefs(&store);
        Screen::Set(540, 960);
        Balls shipped;
        if (!Balls::LoadAsset(Balls::kAssetPath, shipped, error)) {
            return false;
        }
        Balls::SetShared(shipped);  // the map's fixed ball kinds are checked against it
        if (!MapFile::Load("maps/arena1.json", map, error)) {
            return false;
        }
        if (!engine.Open(error)) {
            return false;
        }
        scene.SetBuildList({{"Loader", [](Scene&) {}},
                            {"Tutorial", [](Scene&) {}},
                            {"Arena", [this](Scene& s) { BuildMapScene(s, map); }}});
        if (!scene.LoadSceneNow(2)) {
            error = "the arena scene did not build";
            return false;
        }
        return true;
    }
    ~Arena() {
        scene.Clear();
        SetPrefs(nullptr);
    }
    // The interface and physics: the frame's own work without navigation.
    static EngineDef Def() {
        EngineDef def = EngineDef::Bare();
        def.interface = true;
        def.physics = true;
        return def;
    }
};

void BM_ArenaFrame(benchmark::State& state) {
    Arena arena;
    if (!arena.Open()) {
        state.SkipWithError(arena.error.c_str());
        return;
    }
    auto* control = arena.scene.FindObjectOfType<Raravedu>();
    arena.scene.FindObjectOfType<RaraveduMenu>()->ButtonStart();
    const auto balls = arena.scene.FindObjectsOfType<RaraveduBall>();
    int frame = 0;
    size_t next = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0 && !control->currentBall && next < balls.size()) {
            control->GetBall(balls[next++ % balls.size()]->transform());
            Input::QueuePointer({270, 560});
            control->ShootBall();
        }
        arena.loop.RunFrame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMicrosecond);

void BM_ArenaBuild(benchmark::State& state) {
    Arena arena;
    if (!arena.Open()) {
        state.SkipWithError(arena.error.c_str());
        return;
    }
    for (auto _ : state) {
        arena.scene.LoadSceneNow(2);
    }
}
BENCHMARK(BM_ArenaBuild)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rv
