// One physics tick of a large arena with N live enemies made from the game's
// template (ragdoll puppet, agent, animator, sensors), deciding, walking to
// target points, fetching resting balls and throwing them at the player.
//
// The arena: a 40 x 40 floor with walls and six obstacles, eight target
// points near the walls, 30 balls, the effect pools, the match controller
// in play and the game's player with its camera at the centre, turning
// slowly so that the enemies in its view throw. The player and the enemies
// cannot run out of energy, so the match never ends. Each benchmark
// iteration is one game frame at 50 frames a second (one physics tick:
// every FixedUpdate, the navigation crowd, the puppets' drives, the step and
// its callbacks; then the animators, the puppets' bones and the headless
// renderer's visibility walk, which the throw decision reads).
//
// Counters: p50 and p99 of single frames in microseconds, throws and
// pick-ups per simulated second (so a run shows the enemies were busy).
#include "../common/ArenaScene.h"
#include "content/EnemyTemplate.h"
#include "content/Templates.h"
#include "enemies/RaraveduIA.h"
#include "match/PlayerRaravedu.h"
#include "match/Raravedu.h"
#include "match/RaraveduBall.h"
#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/Screen.h"
#include "platform/navigation/NavMeshService.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace rv {
namespace {

constexpr float kFrame = 0.02f;
constexpr int kBalls = 30;
constexpr int kWarmUpFrames = 150;

Vec3 TargetPoint(int i) {
    const float a = static_cast<float>(i) * (2 * math::kPi / 8);
    return {15 * std::cos(a), 0, 15 * std::sin(a)};
}
Vec3 EnemyStart(int i) {
    const float ring = 11.0f + static_cast<float>(i % 3) * 2.5f;
    const float a = static_cast<float>(i) * 2.399963f;  // golden angle
    return {ring * std::cos(a), 0, ring * std::sin(a)};
}
Vec3 BallRest(int i) {
    const float ring = 7.0f + static_cast<float>(i % 4) * 3.0f;
    const float a = static_cast<float>(i) * 1.1f;
    return {ring * std::cos(a), 0.3f, ring * std::sin(a)};
}

class EnemyArena {
public:
    explicit EnemyArena(int enemies) {
        Random::Seed(11);
        Screen::Set(540, 960);
        Time::SetTimeScale(1);
        std::string error;
        if (!engine_.Open(error)) {
            std::abort();  // headless services always open
        }
        scene_.BeginBatch();
        bench::ArenaScene::AddStaticBoxes(scene_);
        for (int i = 0; i < 8; ++i) {
            GameObject* t = scene_.CreateObject("Target");
            t->SetTag("Target");
            t->transform()->SetPosition(TargetPoint(i));
        }
        BuildPools(scene_);
        control_ = scene_.CreateObject("Match")->AddComponent<Raravedu>();
        player_ =
            BuildPlayer(scene_, PlayerDef{}, {0, 0.05f, 0}, 0)->GetComponent<PlayerRaravedu>();
        for (int i = 0; i < enemies; ++i) {
            EnemyTemplateDef def;
            def.name = "Enemy" + std::to_string(i + 1);
            def.look = i;
            def.female = i % 3 == 1;
            def.energyMax = 1e6f;  // nobody is knocked out: the count stays N
            const Vec3 at = EnemyStart(i);
            enemies_.push_back(
                BuildEnemyAt(scene_, def, at, std::atan2(-at.x, -at.z) * math::kRad2Deg)
                    ->GetComponent<RaraveduIA>());
        }
        for (int i = 0; i < kBalls; ++i) {
            BuildBall(scene_, BallRest(i), 0);
        }
        scene_.EndBatch();
        engine_.navigation()->Build(scene_);
        control_->mode = Raravedu::Mode::play;
        for (int i = 0; i < kWarmUpFrames; ++i) {
            Frame();
        }
    }
    EnemyArena(const EnemyArena&) = delete;
    EnemyArena& operator=(const EnemyArena&) = delete;

    void Frame() {
        // The player turns slowly on the spot and never runs out of energy.
        player_->transform()->Rotate({0, 0.6f, 0});
        control_->playerEnergy = control_->playerEnergyMax;
        control_->mode = Raravedu::Mode::play;
        for (RaraveduIA* e : enemies_) {
            busy_ += e->action == RaraveduIA::Action::shoting ? 1 : 0;
            holding_ += e->hasBall ? 1 : 0;
        }
        loop_.RunFrame(kFrame);
    }

    // Enemy-ticks spent throwing and holding a ball, for the counters.
    [[nodiscard]] double busy() const { return static_cast<double>(busy_); }
    [[nodiscard]] double holding() const { return static_cast<double>(holding_); }

private:
    // Navigation, physics and the null renderer: the enemies' own work.
    static EngineDef Def() {
        EngineDef def = EngineDef::Bare();
        def.navigation = true;
        def.physics = true;
        def.render = true;
        return def;
    }

    Engine engine_{Def()};
    Scene& scene_ = engine_.scene();
    FrameLoop& loop_ = engine_.loop();
    Raravedu* control_ = nullptr;
    PlayerRaravedu* player_ = nullptr;
    std::vector<RaraveduIA*> enemies_;
    long busy_ = 0;
    long holding_ = 0;
};

void EnemyArenaTick(benchmark::State& state) {
    const LogLevel level = log::Level();
    log::SetLevel(LogLevel::Warn);
    const int enemies = static_cast<int>(state.range(0));
    EnemyArena arena(enemies);
    const double busyBefore = arena.busy();
    const double holdingBefore = arena.holding();
    std::vector<double> micros;
    micros.reserve(4096);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        arena.Frame();
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros.empty()
                   ? 0.0
                   : micros[std::min(micros.size() - 1,
                                     static_cast<size_t>(q * static_cast<double>(micros.size())))];
    };
    const double ticks = static_cast<double>(micros.size()) * enemies;
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["throwing_share"] = ticks > 0 ? (arena.busy() - busyBefore) / ticks : 0;
    state.counters["holding_share"] = ticks > 0 ? (arena.holding() - holdingBefore) / ticks : 0;
    log::SetLevel(level);
}

BENCHMARK(EnemyArenaTick)
    ->ArgName("enemies")
    ->Arg(6)
    ->Arg(12)
    ->Arg(24)
    ->Arg(48)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rv
