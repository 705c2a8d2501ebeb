/*
 * Runs a real match scene headlessly at a fixed frame length and measures it. Open builds the
 * services, the scene and the cached object pointers that the other methods use unchecked, so it
 * must succeed before any of them is called. Each frame first resets what would let the match
 * drift, then runs the loop, either timed through the clock or plain. Clock marks placed among the
 * loop's services split the physics tick into phases.
 */
#include "GameMatch.h"

#include "BenchMap.h"
#include "content/MapScene.h"
#include "enemies/RaraveduIA.h"
#include "match/PlayerRaravedu.h"
#include "match/Raravedu.h"
#include "menus/RaraveduMenu.h"
#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/Screen.h"
#include "platform/navigation/NavMeshService.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/BulletAccess.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Scene.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "progress/Balls.h"
#include "progress/Maps.h"

#include <vector>

namespace rv::bench {
namespace {

constexpr float kFrame = 0.02f;
constexpr float kEndlessEnergy = 1e9f;
constexpr float kPlayerTurn = 0.6f;  // degrees a frame: one turn in 12 s

}  // namespace

// Member order matters: the store and the clock with its marks come before the engine, so they are
// destroyed after it, while the loop may still hold pointers to the marks. The scene is cleared
// before the preferences are detached, so its objects go while the store is still installed.
struct GameMatch::Parts {
    MemoryPreferenceStore store;
    TickClock clock;
    TickClock::Mark crowdMark;
    TickClock::Mark worldMark;
    Engine engine;  // the game's services, headless
    Scene& scene = engine.scene();
    FrameLoop& loop = engine.loop();
    MapDefinition map;
    Raravedu* control = nullptr;
    PlayerRaravedu* player = nullptr;
    std::vector<RaraveduIA*> enemies;

    ~Parts() {
        scene.Clear();
        SetPrefs(nullptr);
    }
};

GameMatch::GameMatch() : p_(std::make_unique<Parts>()) {}

GameMatch::~GameMatch() = default;

bool GameMatch::Open(const std::string& file, int enemies, std::string& error) {
    Parts& p = *p_;
    Random::Seed(11);
    Time::SetTimeScale(1);
    SetPrefs(&p.store);
    Screen::Set(540, 960);
    if (!Balls::LoadShared(error) || !Maps::LoadShared(error)) {
        return false;
    }
    if (!LoadBenchMap(file, p.map, error)) {
        return false;
    }
    SetEnemyCount(p.map, enemies);
    // Runs after SetEnemyCount so that added spawns get the same energy values as the map's own.
    for (EnemyDef& e : p.map.enemies) {
        e.energyMax = kEndlessEnergy;
        e.energy = 0;
    }
    // The game's services, with the clock's marks around the physics tick.
    if (!p.engine.Open(error)) {
        return false;
    }
    p.loop.InsertService(&p.clock.start, p.loop.services().front());
    p.loop.InsertService(&p.clock.end, p.engine.render());
    // The build list keeps this pointer for later loads; it stays valid because the map lives
    // inside the heap-held Parts.
    const MapDefinition* map = &p.map;
    p.scene.SetBuildList({{"Loader", [](Scene&) {}},
                          {"Tutorial", [](Scene&) {}},
                          {"Arena", [map](Scene& s) { BuildMapScene(s, *map); }}});
    if (!p.scene.LoadSceneNow(2)) {
        error = "the map scene did not build";
        return false;
    }
    p.control = p.scene.FindObjectOfType<Raravedu>();
    p.player = p.scene.FindObjectOfType<PlayerRaravedu>();
    // Gathered once, so these raw pointers hold only while this scene stays loaded. An empty list
    // is accepted, unlike a lacking controller, player or menu.
    p.enemies = p.scene.FindObjectsOfType<RaraveduIA>();
    RaraveduMenu* menu = p.scene.FindObjectOfType<RaraveduMenu>();
    if (!p.control || !p.player || !menu) {
        error = "the map scene has no match controller, player or menu";
        return false;
    }
    p.loop.RunFrame(kFrame);  // every Start runs
    menu->ButtonStart();
    return true;
}

// Refilling the player's energy keeps damage from adding up over a long run. The two counters sum
// enemies over frames: one enemy holding a ball for 50 frames adds 50.
void GameMatch::BeforeFrame() {
    Parts& p = *p_;
    p.player->transform()->Rotate({0, kPlayerTurn, 0});
    p.control->playerEnergy = p.control->playerEnergyMax;
    for (const RaraveduIA* e : p.enemies) {
        throwing_ += e->action == RaraveduIA::Action::shoting ? 1 : 0;
        holding_ += e->hasBall ? 1 : 0;
    }
}

void GameMatch::Frame(double& physicsMicros, double& frameMicros) {
    BeforeFrame();
    p_->clock.Frame(p_->loop, kFrame, physicsMicros, frameMicros);
}

void GameMatch::Frame() {
    BeforeFrame();
    p_->loop.RunFrame(kFrame);
}

double GameMatch::physicsCpuMicros() const {
    return p_->clock.physicsCpuMicros();
}

// Call once, after Open, since each call inserts the marks into the loop again.
void GameMatch::MarkPhases() {
    Parts& p = *p_;
    p.loop.InsertService(&p.crowdMark, p.engine.navigation());
    p.loop.InsertService(&p.worldMark, p.engine.physics());
}

TickPhases GameMatch::phases() const {
    const Parts& p = *p_;
    TickPhases t;
    t.logic = p.clock.CpuBefore(p.crowdMark);
    t.world = p.clock.CpuAfter(p.worldMark);
    // Crowd time is what remains: a tick of 900 with 300 before the crowd mark and 400 after the
    // world mark leaves 200.
    t.crowd = p.clock.physicsCpuMicros() - t.logic - t.world;
    return t;
}

int GameMatch::enemies() const {
    return static_cast<int>(p_->enemies.size());
}

// Judged by pelvis height alone, below 0.6 m; an enemy without a pelvis counts as standing.
int GameMatch::enemiesDown() const {
    int n = 0;
    for (const RaraveduIA* e : p_->enemies) {
        n += e->pelvis && e->pelvis->position().y < 0.6f ? 1 : 0;
    }
    return n;
}

}  // namespace rv::bench

namespace rv::bench {

WorldLoad GameMatch::load() const {
    return WorldLoad::Of(detail::BulletWorld(*p_->engine.physics()));
}

}  // namespace rv::bench
