// What puppets cost on their own: N standing puppets on a floor, one frame
// at 50 frames a second (one physics tick: drives and step; then the bones
// set from the parts), alive and pinned, or dead and lying (asleep once
// still).
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/HumanoidPuppet.h"
#include "platform/ragdoll/PuppetMaster.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace rv {
namespace {

constexpr float kStep = 0.02f;

void PuppetFrame(benchmark::State& state, bool dead) {
    Scene scene;
    FrameLoop loop(scene);
    PhysicsWorld physics;
    physics.Install(loop);
    GameObject* floor = scene.CreateObject("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
    std::vector<PuppetMaster*> puppets;
    const int n = static_cast<int>(state.range(0));
    PuppetSetup setup;
    setup.layer = 9;
    for (int i = 0; i < n; ++i) {
        // Far enough apart not to fall on each other.
        const Vec3 at(static_cast<float>(i % 8) * 4 - 14, 0, static_cast<float>(i / 8) * 4 - 12);
        puppets.push_back(BuildHumanoidPuppet(scene, "Enemy", at, 0, setup).puppet);
    }
    for (int i = 0; i < 20; ++i) {
        loop.RunFrame(kStep);
    }
    if (dead) {
        for (PuppetMaster* p : puppets) {
            p->Kill();
        }
        for (int i = 0; i < 400; ++i) {  // down and still
            loop.RunFrame(kStep);
        }
    }
    for (auto _ : state) {
        loop.RunFrame(kStep);
    }
    int asleep = 0;
    for (PuppetMaster* p : puppets) {
        asleep += p->pelvis()->IsSleeping() ? 1 : 0;
    }
    state.counters["asleep"] = asleep;
    // Seconds per puppet and frame.
    state.counters["per_puppet"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void AlivePuppets(benchmark::State& state) {
    PuppetFrame(state, false);
}
void DeadPuppets(benchmark::State& state) {
    PuppetFrame(state, true);
}

BENCHMARK(AlivePuppets)
    ->ArgName("puppets")
    ->Arg(1)
    ->Arg(12)
    ->Arg(48)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(DeadPuppets)->ArgName("puppets")->Arg(12)->Arg(48)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rv
